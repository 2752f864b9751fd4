#pragma once

#include <stdexcept>
#include <string>

// Every failure of the data layer. The text names what failed (a file, a path, a reason) and is
// shown to the player as it stands.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
