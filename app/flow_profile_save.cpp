// Saving the flow profile window's profile: LAS and CSV as zntcli flow-log writes them, the
// depth tracks as PNG, SVG or PDF; every file replaced in one step.
#include <QFileDialog>
#include <QFileInfo>
#ifdef ZNT_HAVE_SVG
#include <QSvgGenerator>
#endif
#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

#include "app/flow_depth_tracks.h"
#include "app/flow_profile_window.h"
#include "core/atomic_file.h"
#include "errors/operator_error.h"

namespace znt {
namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

// The extension in lower case with its dot, so "Log.LAS" gives ".las". The lambda takes unsigned
// char because std::tolower is undefined for the negative values a plain char may hold in UTF-8
// text.
std::string LowerExtension(const std::filesystem::path& file) {
  std::string extension = file.extension().u8string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// The tracks as shown, into `file` (the temporary of the replacement) in this format.
void DrawTracks(FlowDepthTracks& tracks, const std::string& extension,
                const std::filesystem::path& file) {
  const QString name = U(file.u8string());
  // The picture follows the widget's size but is at least 800 by 600, so a widget of 500 by 700 is
  // drawn at 800 by 700.
  const int width = std::max(tracks.width(), 800);
  const int height = std::max(tracks.height(), 600);
  bool written = false;
  if (extension == ".png") {
    written = tracks.savePng(name, width, height);
  } else if (extension == ".pdf") {
    written = tracks.savePdf(name, width, height, QCP::epAllowCosmetic, QStringLiteral("zNT"),
                             U("Профиль по глубине"));
  } else {
#ifdef ZNT_HAVE_SVG
    QSvgGenerator generator;
    generator.setFileName(name);
    generator.setSize(QSize(width, height));
    generator.setViewBox(QRect(0, 0, width, height));
    generator.setTitle(U("Профиль по глубине"));
    QCPPainter painter(&generator);
    // Each setMode call adds its flag to those already set: the first selects vector output, the
    // second keeps labels from being painted out of cached pixmaps.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    tracks.toPainter(&painter, width, height);
    // end() finishes the SVG and reports whether painting succeeded, so it must run before
    // `written` is checked.
    written = painter.end();
#else
    throw OperatorError("this build of zNT cannot write SVG pictures; use .png or .pdf",
                        "Эта сборка zNT не пишет рисунки SVG; выберите .png или .pdf.");
#endif
  }
  if (!written) throw OperatorError("cannot draw the picture " + file.u8string());
}

}  // namespace

// Picks the writer by extension, after refusing a missing profile and a target that is one of the
// passes. Both checks come before anything is written.
void FlowProfileWindow::SaveTo(const std::filesystem::path& file) {
  if (!profile_) {
    throw OperatorError("no profile to save", "Профиль ещё не вычислен: сохранять нечего.");
  }
  for (const std::filesystem::path& pass : paths_) {
    std::error_code error;
    // The plain comparison catches an identical path; equivalent() also catches another spelling
    // of, or a link to, the same file. Through the error_code overload a target that does not
    // exist yet yields false instead of an exception.
    if (file == pass || std::filesystem::equivalent(file, pass, error)) {
      throw OperatorError(
          file.u8string() + " is one of the passes",
          "Файл «" + file.u8string() + "» — один из проходов; он не будет перезаписан.");
    }
  }
  const std::string extension = LowerExtension(file);
  const bool rates = with_rates_;
  try {
    if (extension == ".las") {
      WriteBytesReplacing(file, FlowProfileLasText(*profile_, names_, rates));
    } else if (extension == ".csv") {
      WriteBytesReplacing(file, FlowProfileCsvText(*profile_, rates));
    } else if (extension == ".png" || extension == ".svg" || extension == ".pdf") {
      // The format comes from the target's extension and is passed along, so the name of the
      // temporary file does not matter.
      ReplaceFile(file, [&](const std::filesystem::path& temporary) {
        DrawTracks(*Tracks, extension, temporary);
      });
    } else {
      throw OperatorError("the profile is saved as .las, .csv, .png, .svg or .pdf",
                          "Профиль сохраняется в файл .las, .csv, .png, .svg или .pdf, а не «" +
                              file.u8string() + "».");
    }
  } catch (const OperatorError&) {
    // An OperatorError already carries its own text for the user, so it passes unchanged; the
    // handler below wraps other exceptions and adds the file name.
    throw;
  } catch (const std::exception& error) {
    throw OperatorError(error.what(),
                        "Не удалось сохранить «" + file.u8string() + "»: " + error.what());
  }
}

void FlowProfileWindow::ChooseSaveFile() {
  QString filter;
  const QString chosen = QFileDialog::getSaveFileName(
      this, U("Сохранить профиль"), last_folder_,
      U("LAS (*.las);;CSV (*.csv);;PNG (*.png);;SVG (*.svg);;PDF (*.pdf)"), &filter);
  if (chosen.isEmpty()) return;
  QString path = chosen;
  // The filter's extension when the name has none.
  if (QFileInfo(path).suffix().isEmpty()) {
    // For the filter "SVG (*.svg)" the first section() keeps what follows the dot, "svg)", and the
    // second cuts at the bracket, so "well" becomes "well.svg".
    path += QLatin1Char('.') + filter.section(QLatin1Char('.'), 1).section(QLatin1Char(')'), 0, 0);
  }
  // SaveTo reports failure by throwing, so the status line below is reached only after a finished
  // save.
  SaveTo(std::filesystem::u8path(path.toStdString()));
  Status->setText(U("Сохранено: ") + path);
}

}  // namespace znt
