#pragma once

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

// The child of a window by its object name (controls, actions, layouts alike); a missing one fails
// the calling test and gives nullptr.
template <typename T>
T* NamedChild(const QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << "no " << name;
    return found;
}
