/*
 * Reads the profile file through a fresh ProfileFile, apart from any object a test holds.
 */
#include "profilevalues.h"

#include "profilefile.h"

std::optional<std::string> ProfileValue(const std::string& section, const std::string& key) {
    ProfileFile profile;
    // A default that no stored value is expected to equal, so getting it back means the key is
    // absent.
    const std::string missing = "\x01missing";
    std::string text = profile.ReadText(section, key, missing);
    return text == missing ? std::nullopt : std::optional<std::string>(text);
}

std::vector<std::string> ProfileSections() {
    ProfileFile profile;
    std::vector<std::string> sections;
    profile.ListSections(sections);
    return sections;
}
