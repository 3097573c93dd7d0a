// The command line: the input split at bytes 0 into arguments for the option parser, and read
// whole as a key list. A refusal is one line that names what was refused, printable as it is.
#include <vector>

#include "fuzz_support.h"
#include "host/cli/options.h"
#include "host/keys/key_names.h"
#include "host/text/escaped.h"

using namespace tupix;

namespace {

void requirePrintable(const std::string& message) {
  fuzz::require(!message.empty(), "a refusal says why");
  // Escaping it again changes nothing but its backslashes: no control character, nothing that
  // is not UTF-8.
  std::string doubled;
  for (char c : message) doubled += c == '\\' ? std::string("\\\\") : std::string(1, c);
  fuzz::require(escaped(message) == doubled, "a message holds only printable text", message);
}

void checkKeys(const std::vector<KeyToken>& keys) {
  for (const KeyToken& key : keys)
    fuzz::require(key.at == kNever || key.at <= kLargestTick, "a key's tick is one that counts");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string error;
  std::optional<std::vector<KeyToken>> keys = parseKeyList(text, error);
  if (keys)
    checkKeys(*keys);
  else
    requirePrintable(error);

  std::vector<std::string> arguments;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = std::min(text.find('\0', at), text.size());
    arguments.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  error.clear();
  std::optional<Options> options = parseOptions(arguments, error);
  if (!options) {
    requirePrintable(error);
    // It names the option: the argument's part before any "=", as shown, or one letter of a
    // group of short options ("-x" of "-hx").
    bool named = false;
    for (const std::string& argument : arguments) {
      named = named || error.rfind(escaped(argument.substr(0, argument.find('='))) + ":", 0) == 0;
      if (argument.size() > 1 && argument[0] == '-' && argument[1] != '-')
        for (char letter : argument.substr(1))
          named = named || error.rfind(escaped(std::string{'-', letter}) + ":", 0) == 0;
    }
    fuzz::require(named, "a refusal starts with the option it refuses", error);
    return 0;
  }
  checkKeys(options->keys);
  fuzz::require(options->idleLimit <= kLargestTick, "the idle limit is one that counts");
  fuzz::require(options->scale >= 0 && options->scale <= 16, "the scale is 0 (fit) or 1-16");
  if (options->video == Options::Video::Window)
    fuzz::require(!options->wavPath, "--wav only with --video=none");
  // A restart or a module is given the folder in its place, written absolute.
  if (options->folder)
    fuzz::require(options->folderArgument < arguments.size() &&
                      arguments[options->folderArgument] == *options->folder,
                  "the folder's place is the argument it came from");
  return 0;
}
