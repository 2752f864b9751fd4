#pragma once

#include <exception>
#include <utility>

class QWidget;

// The one place where an error that escaped a command becomes the standard error report: a message
// box with the error's text and an OK button, after which the program goes on with the next event.
// Every event handler runs its work through guarded, so no exception ever reaches Qt.
class ErrorReport {
public:
    static void show(QWidget* parent, const std::exception& error);
    static void showUnknown(QWidget* parent);

    template <typename Work>
    static void guarded(QWidget* parent, Work&& work) noexcept {
        try {
            std::forward<Work>(work)();
        } catch (const std::exception& e) {
            show(parent, e);
        } catch (...) {
            showUnknown(parent);
        }
    }
};
