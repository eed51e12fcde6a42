#pragma once

#include <QObject>
#include <type_traits>

// A page of the settings window, found as a user finds it: among the window's children.
// `window` is the window itself or a (smart) pointer to it.
template <class Page, class Window> Page* settingsPage(Window& window) {
    if constexpr (std::is_base_of_v<QObject, Window>)
        return window.template findChild<Page*>();
    else
        return window->template findChild<Page*>();
}
