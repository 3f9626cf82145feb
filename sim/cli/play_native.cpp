#include "cli/play.h"

#include "scenario/menu_view.h"
#include "scenario/runner.h"
#include "scenario/speech_checks.h"
#include "scenario/terminal_keys.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <thread>

namespace sim::cli {
namespace {

using scenario::TerminalKey;

constexpr std::uint8_t vk_f1 = 0x70, vk_f2 = 0x71, vk_f3 = 0x72, vk_f4 = 0x73, vk_f5 = 0x74,
                       vk_f12 = 0x7B, vk_shift = 0x10, vk_enter = 0x0D, vk_escape = 0x1B,
                       vk_backspace = 0x08;
constexpr std::uint32_t trained_attribute = 32; // the game's strength rank
constexpr std::size_t message_lines = 6, log_lines = 8, notification_lines = 4;

const char* const help_text =
    "Keys go to the game's keyboard (F10 opens a mod's menu; arrows, Enter, Escape,\n"
    "Backspace, letters and digits work in it). A key is down for one frame, then up.\n"
    "Keys of the stand-in:\n"
    "  F1  this help            F2  load a save (a new player handle)\n"
    "  F3  die / respawn        F4  training moves rank 32 by 20 behind the mod's back\n"
    "  F5  type a scenario command (queue max_all_fitness_stats, set stamina 40, ...)\n"
    "  F12 or Ctrl+C  quit\n";

class RawTerminal {
  public:
    RawTerminal() {
        if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios raw = saved_;
        raw.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG | IEXTEN);
        raw.c_iflag &= ~tcflag_t(IXON | ICRNL);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        ok_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
        std::fputs("\x1b[?25l", stdout); // no cursor
    }
    ~RawTerminal() {
        if (ok_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
        std::fputs("\x1b[?25h\n", stdout);
        std::fflush(stdout);
    }
    bool ok() const { return ok_; }
    // Bytes typed within `ms`, or none.
    std::string read(int ms) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return {};
        char buffer[256];
        ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
    }
    struct Size {
        std::size_t columns = 80, rows = 40;
    };
    Size size() const {
        winsize w{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) != 0 || w.ws_col < 40 || w.ws_row < 10) return {};
        return {w.ws_col, w.ws_row};
    }

  private:
    termios saved_{};
    bool ok_ = false;
};

class Play {
  public:
    explicit Play(scenario::Session& session)
        : session_(session), runner_(session, [this](std::string_view text) { message(text); },
                                     {/*echo=*/true, /*show_log=*/false}) {}

    void message(std::string_view text) {
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            messages_.emplace_back(text.substr(start, end - start));
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        while (messages_.size() > message_lines) messages_.pop_front();
    }

    int run() {
        RawTerminal terminal;
        if (!terminal.ok()) {
            std::fprintf(stderr, "mirel-sim: --play needs a terminal\n");
            return 2;
        }
        session_.start();
        auto next_frame = std::chrono::steady_clock::now();
        int frames_since_draw = 1000;
        while (!quit_) {
            auto now = std::chrono::steady_clock::now();
            int wait_ms = int(
                std::chrono::duration_cast<std::chrono::milliseconds>(next_frame - now).count());
            std::string bytes = terminal.read(wait_ms > 0 ? wait_ms : 0);
            auto keys = bytes.empty() ? keys_.idle() : keys_.feed(bytes);
            for (const TerminalKey& k : keys) handle(k);
            if (std::chrono::steady_clock::now() < next_frame) continue;
            next_frame += std::chrono::milliseconds(scenario::frame_ms);
            one_frame();
            if (++frames_since_draw >= 6 || dirty_) {
                draw(terminal.size());
                frames_since_draw = 0;
                dirty_ = false;
            }
        }
        return 0;
    }

  private:
    void handle(const TerminalKey& k) {
        dirty_ = true;
        if (k.kind == TerminalKey::Kind::quit) {
            quit_ = true;
            return;
        }
        if (prompt_) return edit_prompt(k);
        if (k.kind != TerminalKey::Kind::key) return;
        switch (k.vk) {
        case vk_f1:
            show_help_ = !show_help_;
            return;
        case vk_f2:
            if (session_.has_player()) {
                session_.load_save();
                message("a save was loaded: the player has a new handle");
            }
            return;
        case vk_f3:
            if (session_.has_player()) {
                session_.die();
                message("the player died (no player until F3 again)");
            } else {
                session_.respawn();
                message("the player respawned: a new ped and handle");
            }
            return;
        case vk_f4: {
            scenario::GameValue rank{scenario::GameValue::Kind::rank, trained_attribute, "", "",
                                     "rank.32"};
            scenario::Reading r = session_.read(rank);
            if (!r.value) return message("no training: " + r.problem);
            int now = int(*r.value), to = now >= 20 ? now - 20 : now + 20;
            session_.train(trained_attribute, to);
            message("training: rank 32 " + std::to_string(now) + " -> " + std::to_string(to));
            return;
        }
        case vk_f5:
            prompt_ = true;
            prompt_text_.clear();
            return;
        case vk_f12:
            quit_ = true;
            return;
        default:
            presses_.push_back({k.vk, k.shift});
        }
    }

    void edit_prompt(const TerminalKey& k) {
        if (k.kind == TerminalKey::Kind::key && k.vk == vk_escape) {
            prompt_ = false;
        } else if (k.kind == TerminalKey::Kind::key && k.vk == vk_backspace) {
            if (!prompt_text_.empty()) prompt_text_.pop_back();
        } else if (k.kind == TerminalKey::Kind::key && k.vk == vk_enter) {
            prompt_ = false;
            auto parsed = scenario::parse_line(prompt_text_, ++prompt_count_, true);
            if (auto* error = std::get_if<scenario::ParseError>(&parsed)) {
                message("prompt: " + error->message);
                if (auto usage = scenario::usage_of_line(prompt_text_)) message("  " + *usage);
                return;
            }
            message("> " + prompt_text_);
            runner_.run_one(std::get<scenario::Command>(parsed), "prompt");
        } else if (k.character) {
            prompt_text_.push_back(k.character);
        }
    }

    // A terminal press is down for one frame, then up; the next one waits until the runtime
    // no longer takes it for a bounce (a press within 50 ms of a release).
    void one_frame() {
        if (held_) {
            session_.set_key(held_, false);
            if (held_shift_) session_.set_key(vk_shift, false);
            held_ = 0;
            rest_frames_ = 4;
        } else if (rest_frames_ > 0) {
            --rest_frames_;
        } else if (!presses_.empty()) {
            held_ = presses_.front().vk;
            held_shift_ = presses_.front().shift;
            presses_.pop_front();
            if (held_shift_) session_.set_key(vk_shift, true);
            session_.set_key(held_, true);
        }
        session_.frame();
    }

    void draw(RawTerminal::Size size) {
        char head[160];
        std::snprintf(head, sizeof head,
                      "mirel-sim --play   game time %llu.%01llu s   F1 help   F12 quit\n\n",
                      (unsigned long long)(session_.elapsed_ms() / 1000),
                      (unsigned long long)(session_.elapsed_ms() % 1000 / 100));
        std::string top = head;
        if (show_help_) top += std::string(help_text) + "\n";
        top += runner_.menu_text() + "\n";
        const std::optional<std::string>& help = session_.model().help_text;
        top += help ? "  game help box\n" + scenario::draw_help_box(*help) + "\n"
                    : std::string("  (game help box empty)\n\n");
        top += runner_.notifications_text(notification_lines) + "\n";
        // Only once a mod draws speech: the screen of one that does not stays as it was.
        if (session_.model().movie_store.speech_frames_taken() > 0)
            top += scenario::speech_text(session_.model()) + "\n";
        top += "  game values\n" + runner_.values_text() + "\n";
        std::string bottom;
        for (const std::string& m : messages_) bottom += "  " + m + "\n";
        if (prompt_) bottom += "  command> " + prompt_text_ + "_\n";
        // The log gets what room is left, a few lines at least.
        auto lines = [](const std::string& text) {
            return std::size_t(std::count(text.begin(), text.end(), '\n'));
        };
        std::size_t used = lines(top) + lines(bottom) + 2;
        std::size_t room = size.rows > used + log_lines ? log_lines
                           : size.rows > used + 2       ? size.rows - used
                                                        : 2;
        std::string screen =
            "\x1b[H\x1b[2J" + top + "  log (latest last)\n" + runner_.log_text(int(room)) + bottom;
        std::size_t columns = size.columns;
        // Long lines are cut, so the screen keeps its shape.
        std::string out;
        std::size_t column = 0;
        bool dropping = false; // a character cut off takes its continuation bytes along
        for (char c : screen) {
            if (c == '\n') {
                out += "\r\n";
                column = 0;
                dropping = false;
                continue;
            }
            bool continuation = (c & 0xC0) == 0x80;
            if (!continuation) dropping = column + 1 >= columns;
            if (dropping) continue;
            out.push_back(c);
            column += !continuation;
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }

    scenario::Session& session_;
    scenario::Runner runner_;
    scenario::TerminalKeys keys_;
    struct Press {
        std::uint8_t vk;
        bool shift;
    };
    std::deque<Press> presses_;
    bool held_shift_ = false;
    std::uint8_t held_ = 0;
    int rest_frames_ = 0;
    std::deque<std::string> messages_;
    bool quit_ = false, dirty_ = true, show_help_ = true, prompt_ = false;
    std::string prompt_text_;
    int prompt_count_ = 0;
};

} // namespace

int play(scenario::Session& session) {
    return Play(session).run();
}

} // namespace sim::cli
