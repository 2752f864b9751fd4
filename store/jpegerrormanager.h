#pragma once

// Shared by the JPEG decoder and encoder only. libjpeg reports a fatal error by calling error_exit,
// which must not return; throwing from there would unwind through the library's C frames, so it
// jumps back to a setjmp in the caller's C-style step function instead, which then throws.

#include "jpegerror.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jerror.h>
#include <jpeglib.h>

struct JpegErrorManager {
    jpeg_error_mgr pub; // first member: libjpeg's pointer to it is also a pointer to the whole
    std::jmp_buf jump;
    int code;
    char text[JMSG_LENGTH_MAX];
};

[[noreturn]] inline void JpegJumpBack(j_common_ptr cinfo) {
    JpegErrorManager* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    manager->code = manager->pub.msg_code;
    manager->pub.format_message(cinfo, manager->text);
    std::longjmp(manager->jump, 1);
}

// Warnings (a truncated file, stray bytes between markers) must not stop a picture from showing.
inline void JpegIgnoreMessage(j_common_ptr, int) {}

inline jpeg_error_mgr* InstallJpegErrorManager(JpegErrorManager& manager) {
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = JpegJumpBack;
    manager.pub.emit_message = JpegIgnoreMessage;
    manager.code = 0;
    manager.text[0] = '\0';
    return &manager.pub;
}

[[noreturn]] inline void ThrowJpegError(const JpegErrorManager& manager) {
    throw JpegError(manager.code, manager.text);
}

// For errors raised by our own callbacks, the way libjpeg's ERREXIT does it.
[[noreturn]] inline void JpegFail(j_common_ptr cinfo, int code) {
    cinfo->err->msg_code = code;
    cinfo->err->msg_parm.i[0] = 0;
    cinfo->err->error_exit(cinfo);
    std::abort(); // error_exit never returns; this keeps [[noreturn]] honest for the compiler
}
