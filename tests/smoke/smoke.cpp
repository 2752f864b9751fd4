// Starts the real program on the demo data under an X server, waits for its main window, and closes
// it through the window system as a player's close box does (WM_DELETE_WINDOW). Passes when the
// window appeared and the program then ended on its own with exit code 0.
//
// Usage: smoke <program> <folder with carprofiles.ini and cars/>   (run under xvfb-run)
// A program that lies in that folder is started there; any other runs on a copy of the folder's data.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

std::string windowTitle(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netWmName, xcb_atom_t utf8) {
    const xcb_atom_t wmName = XCB_ATOM_WM_NAME;
    const xcb_atom_t latin1 = XCB_ATOM_STRING;
    const std::pair<xcb_atom_t, xcb_atom_t> properties[] = {{netWmName, utf8}, {wmName, latin1}};
    for (const auto& [property, type] : properties) {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1024), nullptr);
        if (reply != nullptr) {
            std::string title(static_cast<const char*>(xcb_get_property_value(reply)),
                              static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            std::free(reply);
            if (!title.empty()) {
                return title;
            }
        }
    }
    return {};
}

xcb_window_t findMainWindow(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t netWmName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (tree == nullptr) {
        return XCB_WINDOW_NONE;
    }
    xcb_window_t found = XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (viewable &&
            windowTitle(c, children[i], netWmName, utf8).find("NFS:MW - Rivalscope") != std::string::npos) {
            found = children[i];
        }
    }
    std::free(tree);
    return found;
}

int fail(const char* what, pid_t child) {
    std::fprintf(stderr, "smoke: %s\n", what);
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: smoke <program> <demo folder>\n");
        return 2;
    }
    // The program keeps its data next to itself: give it a folder of its own with a copy of the demo,
    // unless it already lies in the demo's folder (a portable folder, with its libraries beside it).
    const fs::path given = fs::absolute(argv[1]);
    const bool inPlace = fs::equivalent(given.parent_path(), argv[2]);
    fs::path folder = given.parent_path();
    if (!inPlace) {
        char pattern[] = "/tmp/rivalscope-smoke-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return fail("cannot make a folder", 0);
        }
        folder = pattern;
        fs::copy_file(given, folder / given.filename());
        fs::copy_file(fs::path(argv[2]) / "carprofiles.ini", folder / "carprofiles.ini");
        fs::copy(fs::path(argv[2]) / "cars", folder / "cars", fs::copy_options::recursive);
    }

    const pid_t child = fork();
    if (child == 0) {
        const std::string program = (folder / given.filename()).string();
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        return fail("no X display (run under xvfb-run)", child);
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_window_t window = XCB_WINDOW_NONE;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (window == XCB_WINDOW_NONE && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            return fail("the program ended before its window appeared", 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        window = findMainWindow(c, root);
    }
    if (window == XCB_WINDOW_NONE) {
        return fail("the main window did not appear within 30 s", child);
    }
    std::printf("smoke: main window 0x%x is up\n", window);
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // let it paint its pictures

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(c, "WM_PROTOCOLS");
    message.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(c);

    int status = 0;
    const auto closeDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (waitpid(child, &status, WNOHANG) != child) {
        if (std::chrono::steady_clock::now() > closeDeadline) {
            return fail("the program did not end after its window was closed", child);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    xcb_disconnect(c);
    if (!inPlace) {
        fs::remove_all(folder);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "smoke: the program ended with status %d\n", status);
        return 1;
    }
    std::printf("smoke: closed through the window system, exit code 0\n");
    return 0;
}
