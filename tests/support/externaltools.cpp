/*
 * Runs outside programs for tests through the shell: Cjpeg writes its PNM input into the scratch
 * folder, runs cjpeg there and reads back the JPEG bytes.
 */
#include "externaltools.h"

#include "pnm.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

void RunOrFail(const std::string& command) {
    const int rc = std::system(command.c_str());
    // ASSERT_EQ returns from this function only; the caller keeps running unless it checks for the
    // failure.
    ASSERT_EQ(rc, 0) << "command failed: " << command;
}

std::vector<std::uint8_t> Cjpeg(const TempFolder& scratch, const std::string& pnm,
                                const std::string& options) {
    const std::string in = scratch.write("cjpeg-input.pnm", pnm);
    const std::string out = scratch.file("cjpeg-output.jpg");
    RunOrFail("cjpeg " + options + " -outfile '" + out + "' '" + in + "'");
    return Bytes(ReadWholeFile(out));
}
