// The zntcli-locale module: the locale's texts, which come from Qt Core's locale data so
// that zntcli writes the same log as the window. Only the commands that need them load it.
#include <string>

#include "cli/module_abi.h"
#include "locale_texts/locale_texts.h"

ZNT_MODULE_EXPORT int znt_module_abi_version() { return kZntModuleAbiVersion; }

ZNT_MODULE_EXPORT void znt_locale_date_time_text(ZntTextSink sink, void* context) {
  try {
    const znt::Cp1251Text text = znt::SystemDateTimeText();
    sink(context, 0, text.Bytes().data(), text.size());
  } catch (...) {
    // Nothing crosses the module's edge; zntcli reports the missing text.
  }
}

ZNT_MODULE_EXPORT char znt_locale_decimal_separator() {
  try {
    return znt::SystemDecimalSeparator();
  } catch (...) {
    return '.';
  }
}
