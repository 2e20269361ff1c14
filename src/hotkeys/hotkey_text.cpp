#include "hotkeys/hotkey_text.h"

#include <array>
#include <cstdint>
#include <utility>

#include "mapping/unicode_text.h"

namespace talvor {
namespace {

constexpr std::array<std::pair<std::string_view, HotkeyKey>, 14> kNamedKeys{{
    {"Tab", HotkeyKey::Tab},
    {"End", HotkeyKey::End},
    {"Home", HotkeyKey::Home},
    {"Space", HotkeyKey::Space},
    {"Enter", HotkeyKey::Enter},
    {"Delete", HotkeyKey::Delete},
    {"Insert", HotkeyKey::Insert},
    {"PageUp", HotkeyKey::PageUp},
    {"PageDown", HotkeyKey::PageDown},
    {"ArrowUp", HotkeyKey::ArrowUp},
    {"ArrowDown", HotkeyKey::ArrowDown},
    {"ArrowLeft", HotkeyKey::ArrowLeft},
    {"ArrowRight", HotkeyKey::ArrowRight},
    {"Backspace", HotkeyKey::Backspace},
}};

std::optional<std::uint32_t> modifier_of(std::string_view name) {
  if (name == "Alt" || name == "Opt" || name == "Option") return kHotkeyAlt;
  if (name == "Ctrl" || name == "Control") return kHotkeyControl;
  if (name == "Shift") return kHotkeyShift;
  if (name == "Cmd" || name == "Meta" || name == "Super") return kHotkeySuper;
  return std::nullopt;
}

// "F" and an unsigned decimal number from 1 to 24 (leading zeros and one
// leading plus sign accepted).
std::optional<HotkeyKey> function_key(std::string_view text) {
  if (text.size() < 2 || text[0] != 'F') return std::nullopt;
  std::string_view digits = text.substr(1);
  if (digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 24) {
      // Past 24 only leading zeros could still bring it back, and those are
      // behind us: any further digit keeps it too large.
      return std::nullopt;
    }
  }
  if (value < 1) return std::nullopt;
  return static_cast<HotkeyKey>(static_cast<unsigned>(HotkeyKey::F1) + value - 1);
}

std::optional<HotkeyKey> single_key(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<HotkeyKey>(static_cast<unsigned>(HotkeyKey::A) + (c - 'A'));
  if (c >= '0' && c <= '9') {
    return static_cast<HotkeyKey>(static_cast<unsigned>(HotkeyKey::Digit0) + (c - '0'));
  }
  switch (c) {
    case '\'': return HotkeyKey::Apostrophe;
    case ',': return HotkeyKey::Comma;
    case '-': return HotkeyKey::Minus;
    case '.': return HotkeyKey::Period;
    case '/': return HotkeyKey::Slash;
    case ';': return HotkeyKey::Semicolon;
    case '=': return HotkeyKey::Equal;
    case '[': return HotkeyKey::BracketLeft;
    case '\\': return HotkeyKey::Backslash;
    case ']': return HotkeyKey::BracketRight;
    case '`': return HotkeyKey::Backquote;
    default: return std::nullopt;
  }
}

std::optional<HotkeyKey> key_of(std::string_view part) {
  for (const auto& [name, key] : kNamedKeys) {
    if (part == name) return key;
  }
  if (auto f = function_key(part)) return f;
  if (part.size() == 1) return single_key(part[0]);
  return std::nullopt;
}

}  // namespace

std::optional<HotkeyCombo> hotkey_parse(std::string_view text) {
  const std::string trimmed = unicode_trim(text);
  std::string_view rest = trimmed;
  std::uint32_t modifiers = 0;
  for (;;) {
    const std::size_t plus = rest.find('+');
    if (plus == std::string_view::npos) break;
    const auto modifier = modifier_of(rest.substr(0, plus));
    if (!modifier) break;
    modifiers |= *modifier;
    rest.remove_prefix(plus + 1);
  }
  const auto key = key_of(rest);
  if (!key) return std::nullopt;
  const bool function = *key >= HotkeyKey::F1 && *key <= HotkeyKey::F24;
  if (!function && (modifiers & (kHotkeyAlt | kHotkeyControl | kHotkeySuper)) == 0) return std::nullopt;
  return HotkeyCombo{modifiers, *key};
}

std::optional<std::string> hotkey_text_from_key(std::string_view key_text, bool ctrl, bool alt, bool shift,
                                                bool meta) {
  const std::u32string chars = utf8_decode(key_text);
  if (chars.size() != 1) return std::nullopt;
  const char32_t c = chars[0];
  std::string name;
  bool function = false;
  switch (c) {
    case 8: name = "Backspace"; break;
    case 9: name = "Tab"; break;
    case 10: name = "Enter"; break;
    case 32: name = "Space"; break;
    case 127: name = "Delete"; break;
    case 0xF700: name = "ArrowUp"; break;
    case 0xF701: name = "ArrowDown"; break;
    case 0xF702: name = "ArrowLeft"; break;
    case 0xF703: name = "ArrowRight"; break;
    case 0xF727: name = "Insert"; break;
    case 0xF729: name = "Home"; break;
    case 0xF72B: name = "End"; break;
    case 0xF72C: name = "PageUp"; break;
    case 0xF72D: name = "PageDown"; break;
    default:
      if (c >= 0xF704 && c <= 0xF71B) {
        name = "F" + std::to_string(c - 0xF703);
        function = true;
      } else if (c >= U'!' && c <= U'~') {
        char ascii = static_cast<char>(c);
        if (ascii >= 'a' && ascii <= 'z') ascii = static_cast<char>(ascii - 'a' + 'A');
        name = std::string(1, ascii);
      } else {
        return std::nullopt;
      }
  }
  if (!ctrl && !alt && !meta && !function) return std::nullopt;
  std::string text;
  if (ctrl) text += "Ctrl+";
  if (alt) text += "Alt+";
  if (shift) text += "Shift+";
  if (meta) text += "Cmd+";
  return text + name;
}

std::string toolkit_key_text(int toolkit_key) {
  // Qt::Key values of the keys that have a key text here.
  constexpr int kEscape = 0x01000000;
  constexpr int kTab = 0x01000001;
  constexpr int kBacktab = 0x01000002;
  constexpr int kBackspace = 0x01000003;
  constexpr int kReturn = 0x01000004;
  constexpr int kEnter = 0x01000005;
  constexpr int kInsert = 0x01000006;
  constexpr int kDelete = 0x01000007;
  constexpr int kHome = 0x01000010;
  constexpr int kEnd = 0x01000011;
  constexpr int kLeft = 0x01000012;
  constexpr int kUp = 0x01000013;
  constexpr int kRight = 0x01000014;
  constexpr int kDown = 0x01000015;
  constexpr int kPageUp = 0x01000016;
  constexpr int kPageDown = 0x01000017;
  constexpr int kF1 = 0x01000030;
  constexpr int kF24 = 0x01000047;

  char32_t c = 0;
  switch (toolkit_key) {
    case kEscape: c = 27; break;
    case kTab: case kBacktab: c = 9; break;
    case kBackspace: c = 8; break;
    case kReturn: case kEnter: c = 10; break;
    case kInsert: c = 0xF727; break;
    case kDelete: c = 127; break;
    case kHome: c = 0xF729; break;
    case kEnd: c = 0xF72B; break;
    case kLeft: c = 0xF702; break;
    case kUp: c = 0xF700; break;
    case kRight: c = 0xF703; break;
    case kDown: c = 0xF701; break;
    case kPageUp: c = 0xF72C; break;
    case kPageDown: c = 0xF72D; break;
    default:
      if (toolkit_key >= kF1 && toolkit_key <= kF24) {
        c = static_cast<char32_t>(0xF704 + (toolkit_key - kF1));
      } else if (toolkit_key >= 0x20 && toolkit_key <= 0x7E) {
        // Printable keys carry their (upper-case) character as their code.
        c = static_cast<char32_t>(toolkit_key);
      } else {
        return {};
      }
  }
  return utf8_encode(std::u32string(1, c));
}

}  // namespace talvor
