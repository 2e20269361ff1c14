#pragma once
// Registration of this program as the TrackIR provider: the NPClient
// location's "Path" names the program's folder, and the provider found there
// before is saved so that it can be put back.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "native/exe_folder.h"
#include "native/registry_store.h"
#include "native/result.h"

namespace talvor {

inline constexpr char kNpclientLocationKey[] =
    "Software\\NaturalPoint\\NATURALPOINT\\NPClient Location";
inline constexpr char kTrackirSavedProviderKey[] = "Software\\Quenlo\\Talvor\\TrackIR";
inline constexpr char kNpclientPathValue[] = "Path";
inline constexpr char kHadPreviousValue[] = "HadPrevious";
inline constexpr char kPreviousPathValue[] = "PreviousPath";
inline constexpr char kNpclientLibraryName[] = "NPClient64.dll";

// The NPClient location key first, the saved-previous-provider key second.
struct RegistryKeyPair {
  std::string npclient_location;
  std::string saved_previous;
};

RegistryKeyPair registry_key_pair_new(std::string npclient_location, std::string saved_previous);
RegistryKeyPair trackir_registry_keys();

// A value read as text: text data with its trailing NULs dropped; none for
// a missing key or value or data of another type.
std::optional<std::string> registry_read_text(RegistryStore& store, const std::string& key,
                                              const std::string& name);
// A value read as a 32-bit number: 32-bit data of exactly four bytes.
std::optional<std::uint32_t> registry_read_u32(RegistryStore& store, const std::string& key,
                                               const std::string& name);

// The folder as UTF-8 text (anything not valid becomes U+FFFD), without
// trailing separators, with exactly one "/" appended; "/" for an empty folder.
std::string path_normalize_for_compare(const std::filesystem::path& folder);

// The "Path" text, or none.
std::optional<std::string> npclient_path_read(RegistryStore& store, const RegistryKeyPair& keys);

// "Path" names `folder`: equal but for trailing separators and the case of
// A to Z.
bool npclient_path_matches(RegistryStore& store, const RegistryKeyPair& keys,
                           const std::filesystem::path& folder);

// Saves the provider in place (once, until restored) and points "Path" at
// `folder`. Fails with the store's error text.
Result<void> redirect_npclient_location(RegistryStore& store, const RegistryKeyPair& keys,
                                        const std::filesystem::path& folder);

// Puts the saved provider back (or removes "Path" when there was none) and
// forgets it. Fails only when writing "Path" back fails; the saved provider
// then stays for another try.
Result<void> restore_npclient_location(RegistryStore& store, const RegistryKeyPair& keys);

// What the shell calls; `folder` is the program's own folder.
bool trackir_provider_is_registered(RegistryStore& store,
                                    const std::filesystem::path& folder = app_exe_folder());
// Fails with a text for the user.
Result<void> trackir_provider_register(RegistryStore& store,
                                       const std::filesystem::path& folder = app_exe_folder());
Result<void> trackir_provider_restore(RegistryStore& store);

}  // namespace talvor
