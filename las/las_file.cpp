/*
 * Looks up curves and sections by linear search; among duplicates the first wins, and the pointer
 * points into the file's own vector.
 */
#include "las/las_file.h"

#include "las/las_text.h"

namespace znt {

const LasCurve* LasFile::FindCurve(std::string_view mnemonic) const {
  for (const LasCurve& curve : curves) {
    if (EqualsIgnoringCase(curve.mnemonic, mnemonic)) return &curve;
  }
  return nullptr;
}

const LasSection* LasFile::FindSection(LasSectionKind kind) const {
  for (const LasSection& section : sections) {
    if (section.kind == kind) return &section;
  }
  return nullptr;
}

}  // namespace znt
