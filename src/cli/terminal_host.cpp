/*
 * Terminal side of the run's host. Messages, failures and yes/no questions all go to the err
 * stream. Shown messages and failures are also gathered in shown_, separated by single spaces. A
 * preset answer wins over asking. With no preset answer and no interactive terminal, the answer is
 * no.
 */
#include "cli/terminal_host.h"

#include <istream>
#include <ostream>

#include "cli/command_support.h"
#include "convert/run.h"
#include "text/utf.h"

namespace m2v::cli {

TerminalHost::TerminalHost(std::u16string source, std::u16string destination,
                           std::optional<bool> answer, bool interactive, std::istream& in,
                           std::ostream& err)
    : source_(std::move(source)),
      destination_(std::move(destination)),
      answer_(answer),
      interactive_(interactive),
      in_(in),
      err_(err) {}

void TerminalHost::SetMessageLine(std::u16string_view text) {
  // Progress and completion only; clearing the line has nothing to show here.
  if (!text.empty()) err_ << TerminalText(text) << '\n';
}

void TerminalHost::ShowMessage(std::u16string_view text, convert::MessageIcon,
                               std::u16string_view title) {
  if (!title.empty()) err_ << '[' << TerminalText(title) << "] ";
  err_ << TerminalText(text) << '\n';
  Keep(text);
}

bool TerminalHost::AskYesNo(std::u16string_view text) {
  err_ << TerminalText(text);
  if (answer_) {
    // The preset answer is echoed so the log shows what was decided.
    err_ << (*answer_ ? " はい" : " いいえ") << '\n';
    return *answer_;
  }
  if (!interactive_) {
    err_ << " いいえ（端末がないため。--yes で作成します）\n";
    return false;
  }
  for (;;) {
    err_ << " [y/N] " << std::flush;
    std::string line;
    // End of input or a read error counts as no.
    if (!std::getline(in_, line)) return false;
    // A console may hand the reply over in CP932; blanks of either width around it are no
    // part of it.
    std::u16string reply = text::HostNameToUtf16(line);
    // erase_if removes these characters anywhere in the reply, not only at its ends; the CR is
    // what a CR LF line leaves behind.
    std::erase_if(reply, [](char16_t c) { return c == u' ' || c == u'\u3000' || c == u'\r'; });
    for (char16_t& c : reply) {
      // Only ASCII letters are folded, so "YES" and "Yes" both become "yes".
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    // A bare Enter gives an empty reply, which is the default no shown as "N".
    if (reply.empty() || reply == u"n" || reply == u"no" || reply == u"いいえ") return false;
    if (reply == u"y" || reply == u"yes" || reply == u"はい") return true;
    // Any other reply repeats the prompt instead of guessing.
    err_ << "y（はい）か n（いいえ）で答えてください。";
  }
}

void TerminalHost::ReportFailure(std::u16string_view text) {
  err_ << "エラー: " << TerminalText(text) << '\n';
  Keep(text);
}

void TerminalHost::Keep(std::u16string_view text) {
  // The separator goes only between entries, never before the first.
  if (!shown_.empty()) shown_ += u' ';
  shown_ += text;
}

}  // namespace m2v::cli
