#pragma once

#include <string>
#include <string_view>

// The store keeps text as bytes. Shown to the player, text that is valid UTF-8 is UTF-8; anything
// else is taken as Windows-1250, the code page of files that Czech players wrote on Windows.
// Text the player types is stored as UTF-8, so it reads back exactly.
std::string DisplayText(std::string_view stored);
std::string StoredText(std::string_view typedUtf8);

bool IsValidUtf8(std::string_view text);
