#pragma once

#include "jpegerror.h"
#include "storeerror.h"

#include <gmock/gmock.h>

#include <optional>

// libjpeg's message number when libjpeg refused the picture; none when the store refused it itself.
inline std::optional<int> LibjpegCode(const StoreError& error) {
    const auto* fromLibjpeg = dynamic_cast<const JpegError*>(&error);
    return fromLibjpeg != nullptr ? std::optional<int>(fromLibjpeg->messageCode()) : std::nullopt;
}

// For Throws<StoreError>(...): the error's origin, by libjpeg's message number or none.
inline auto HasLibjpegCode(std::optional<int> code) {
    return testing::ResultOf("libjpeg's message number", LibjpegCode, testing::Eq(code));
}
