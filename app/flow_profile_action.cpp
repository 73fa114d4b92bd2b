/*
 * Adds a window-wide action to the main form; its handler looks for the profile window among the
 * form's direct children, creates it on first use with the form as owner, and brings it to the
 * front.
 */
#include "app/flow_profile_action.h"

#include <QAction>

#include "app/flow_profile_window.h"
#include "app/handler_guard.h"
#include "app/main_window.h"
#include "locale_texts/locale_texts.h"

namespace znt {

void InstallFlowProfile(TForm1& form) {
  auto* action = new QAction(QString::fromUtf8("Профиль по глубине…"), &form);
  action->setObjectName(QStringLiteral("ActionFlowProfile"));
  action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  action->setShortcutContext(Qt::WindowShortcut);
  form.addAction(action);
  QObject::connect(action, &QAction::triggered, &form, [&form] {
    RunHandler([&form] {
      auto* window = form.findChild<FlowProfileWindow*>(QStringLiteral("FlowProfileWindow"),
                                                        Qt::FindDirectChildrenOnly);
      if (window == nullptr) {
        window = new FlowProfileWindow(form.Folders.data_dir, SystemDecimalSeparator(), &form);
      }
      // Closing the window only hides it, so show() brings back the same object with its passes
      // and inputs.
      window->show();
      window->raise();
      window->activateWindow();
    });
  });
}

}  // namespace znt
