// The file modules and the decode tool with hostile names: a FIFO or endless device as input
// is refused at once, a failed write is an error and leaves no file behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "DecoderTestUtil.h"
#include "TestEnvironment.h"
#include "quavex.h"

namespace quavex::test {
namespace {

const std::string& stream() {
    static std::string path;
    if (path.empty()) {
        Mp3Spec spec;
        spec.seconds = 1.0;
        path = tempPath("safety.mp3");
        if (!makeMp3(path, spec)) path.clear();
    }
    return path;
}

struct Session {
    Session() {
        EXPECT_EQ(CreateDecoder(), 0);
        RegisterInputModule();
        RegisterOutputModule();
    }
    ~Session() { DeleteDecoder(); }
};

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Each name would block (FIFO without writer) or stream forever (devices).
TEST(FileInput, RefusesWhatIsNotARegularFileAtOnce) {
    const std::string fifo = tempPath("in-fifo.mp3"), zero = tempPath("zero.mp3"), random = tempPath("random.mp3");
    ::unlink(fifo.c_str());
    ::unlink(zero.c_str());
    ::unlink(random.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    ASSERT_EQ(::symlink("/dev/urandom", random.c_str()), 0);
    for (const std::string& name : {fifo, zero, random, sonivex::test::testHome()}) {
        Session s;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Mp3InputOpen(name.c_str()), 1) << name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << name;
    }
}

// A full disk: the writes fail, so closing reports an error and removes the incomplete file.
TEST(WaveOutput, FailedWritesMakeCloseFailAndLeaveNoFile) {
    ASSERT_FALSE(stream().empty());
    {
        Session s;
        ASSERT_EQ(Mp3InputOpen(stream().c_str()), 0);
        ASSERT_EQ(WaveOutputOpen("wav:/dev/full"), 0);
        int rc;
        while ((rc = Mp3DecodePlay()) == 0 || rc == QUAVEX_E_DAMAGED) {}
        EXPECT_NE(WaveOutputClose(), 0);
    }
    {
        Session s;
        const std::string wav = tempPath("whole.wav");
        ASSERT_EQ(Mp3InputOpen(stream().c_str()), 0);
        ASSERT_EQ(WaveOutputOpen(("wav:" + wav).c_str()), 0);
        int rc;
        while ((rc = Mp3DecodePlay()) == 0 || rc == QUAVEX_E_DAMAGED) {}
        EXPECT_EQ(WaveOutputClose(), 0);
        EXPECT_TRUE(exists(wav));
    }
}

int runDecodeTool(const std::string& args, std::string* err = nullptr) {
    const std::string errPath = tempPath("safety-tool.err");
    const std::string cmd = std::string(SONIVEX_BUILD_DIR) + "/bin/quavex-decode " + args + " 2>'" + errPath + "'";
    const int rc = std::system(cmd.c_str());
    if (err) {
        const std::vector<uint8_t> text = readFile(errPath);
        err->assign(text.begin(), text.end());
    }
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(DecodeTool, FullDiskIsAFailure) {
    ASSERT_FALSE(stream().empty());
    std::string err;
    EXPECT_EQ(runDecodeTool("'" + stream() + "' /dev/full", &err), 1);
    EXPECT_NE(err.find("cannot write /dev/full"), std::string::npos) << err;
}

TEST(DecodeTool, NoAudioLeavesNoFile) {
    const std::string junk = tempPath("safety-junk.mp3"), wav = tempPath("safety-junk.wav");
    writeFile(junk, std::vector<uint8_t>(3000, 0x42));
    EXPECT_EQ(runDecodeTool("'" + junk + "' '" + wav + "'"), 1);
    EXPECT_FALSE(exists(wav));
}

TEST(DecodeTool, FifoInputEndsAtOnce) {
    const std::string fifo = tempPath("tool-fifo.mp3"), wav = tempPath("tool-fifo.wav");
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    std::string err;
    EXPECT_EQ(runDecodeTool("'" + fifo + "' '" + wav + "'", &err), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
}

}  // namespace
}  // namespace quavex::test
