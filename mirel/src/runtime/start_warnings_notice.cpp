#include "runtime/start_warnings_notice.h"

#include "game/notify.h"
#include "i18n/translate.h"
#include "sys/format.h"

namespace mirel {
namespace {

constexpr Str with_log_key = "runtime.config_warnings";
constexpr Str without_log_key = "runtime.config_warnings_no_log";

} // namespace

String start_warnings_text(usize count, Str log_file) {
    String text = i18n::translate(log_file.empty() ? without_log_key : with_log_key);
    String number = format("{}", count);
    // The count first: digits can't hold a placeholder, while a mod's name in the log file's
    // name might.
    String counted = i18n::fill(text.view(), "{count}", number.view());
    return i18n::fill(counted.view(), "{log}", log_file);
}

void StartWarningsNotice::arm(usize count, String log_file) {
    count_ = count;
    log_file_ = std::move(log_file);
}

void StartWarningsNotice::show() {
    if (!pending()) return;
    String text = start_warnings_text(count_, log_file_.view());
    if (!game::notify(text.view())) return;
    count_ = 0;
    log_file_ = String();
}

} // namespace mirel
