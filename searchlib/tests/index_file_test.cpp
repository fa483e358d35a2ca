// Verification of index files, the choice of names, the repair of a damaged primary and read-only media.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "searchlib/src/index_file.h"
#include "searchlib/tests/index_fixture.h"
#include "searchlib/tests/read_only_medium.h"

namespace zv::search {
namespace {

using zvtest::IndexImage;
using zvtest::ReadBytes;
using zvtest::TempDir;
using zvtest::WriteBytes;

// Files 0, 1 and 2 belong to channels 1, 2 and 3 and hold one segment each, from 1000 to 1060,
// 2000 to 2060 and 3000 to 3060. The image is 512 + 3 * 8208 = 25136 bytes long.
IndexImage ThreeFiles() {
    IndexImage image;
    for (uint8_t c = 1; c <= 3; ++c) image.AddFile(c, {{1000u * c, 1000u * c + 60}});
    return image;
}

// One way to change the sound three-file image, with the exact text that verification must then
// print on standard output.
struct VerifyCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* message;  // empty: sound
};

// googletest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const VerifyCase& c, std::ostream* os) {
    *os << c.name;
}

class SearchlibVerify : public testing::TestWithParam<VerifyCase> {};

// Each case starts from a fresh sound image, applies its damage and checks the printed reason and
// the returned verdict against each other.
TEST_P(SearchlibVerify, JudgesFileAndPrintsReason) {
    const VerifyCase& c = GetParam();
    TempDir dir;
    std::vector<uint8_t> bytes = ThreeFiles().Bytes();
    c.damage(bytes);
    WriteBytes(dir / "index00.bin", bytes);

    UniqueFd fd(OpenFile(dir / "index00.bin", O_RDONLY));
    IndexHeader header{};
    testing::internal::CaptureStdout();
    const bool sound = VerifyIndexFile(fd.get(), header);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    EXPECT_EQ(sound, std::string(c.message).empty());
    if (sound) {
        // For a sound file the length must also follow from the count in the header that
        // verification filled in.
        EXPECT_EQ(IndexFileLength(header.file_count()), bytes.size());
    }
}

// Sealing again after the change keeps the checksum right, so the outcome depends on the changed
// field alone.
void SetHeader32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    zvtest::PutLe32(bytes, at, value);
    zvtest::SealHeader(bytes);
}

// With a count of 3, the auxiliary and used counts may reach 3 but not 4, while the head is an
// index and may reach only 2. The checksum covers the header alone, so the cases that add or drop
// a last byte leave it valid and fail on length.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchlibVerify,
    testing::Values(
        VerifyCase{"SoundWithLastHead",
                   [](auto& b) {
                       // Bytes 20, 24 and 28 hold the auxiliary count, the used count and the
                       // head; each gets the largest value that is still accepted.
                       SetHeader32(b, 20, 3);
                       SetHeader32(b, 24, 3);
                       SetHeader32(b, 28, 2);
                   },
                   ""},
        VerifyCase{"HeadEqualsCount", [](auto& b) { SetHeader32(b, 28, 3); }, "count file error\n"},
        VerifyCase{"UsedAboveCount", [](auto& b) { SetHeader32(b, 24, 4); }, "count file error\n"},
        VerifyCase{"AuxAboveCount", [](auto& b) { SetHeader32(b, 20, 4); }, "count file error\n"},
        VerifyCase{"NoFiles",
                   [](auto& b) {
                       // 512 bytes is the right length for zero files, and the header is sealed
                       // again below, so only the count of zero is left to be refused.
                       b.resize(512);
                       for (size_t at : {16, 20, 24, 28}) zvtest::PutLe32(b, at, 0);
                       zvtest::SealHeader(b);
                   },
                   "count file error\n"},
        VerifyCase{"OneByteLonger", [](auto& b) { b.push_back(0); }, "file len error\n"},
        VerifyCase{"OneByteShorter", [](auto& b) { b.pop_back(); }, "file len error\n"},
        VerifyCase{"ChecksumPlusOne", [](auto& b) { zvtest::PutLe32(b, 508, zvtest::ReadLe32(b, 508) + 1); },
                   "verify error\n"},
        VerifyCase{"ChecksumMinusOne", [](auto& b) { zvtest::PutLe32(b, 508, zvtest::ReadLe32(b, 508) - 1); },
                   "verify error\n"},
        VerifyCase{"ShorterThanHeader", [](auto& b) { b.resize(511); }, "read file error\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Gives each test its own folder, a sound and a damaged image, and the context and printed text of
// the latest Open.
class SearchlibOpenIndex : public testing::Test {
protected:
    void WriteIndex(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteBytes(dir / name, bytes);
    }

    // Replaces printed on each call but opens into the same context, so a test that opens again
    // must look at the earlier result first.
    bool Open(const FileOpener& opener = OpenFile) {
        testing::internal::CaptureStdout();
        const bool opened = OpenIndex(context, dir.path(), opener);
        printed = testing::internal::GetCapturedStdout();
        return opened;
    }

    // The bytes that the opened context reads.
    std::vector<uint8_t> ContextBytes() const {
        // Reads through the descriptor that the context kept, not by path, so it shows which copy
        // was really opened.
        std::vector<uint8_t> bytes(IndexFileLength(context.header.file_count()));
        EXPECT_EQ(ReadAt(context.file.get(), bytes.data(), bytes.size(), 0), static_cast<long>(bytes.size()));
        return bytes;
    }

    TempDir dir;
    IndexContext context;
    std::string printed;
    const std::vector<uint8_t> sound = ThreeFiles().Bytes();
    // Must stay declared after sound: members are initialized in order of declaration, and this
    // initializer copies sound. Byte 0 goes from 0 to 1, which puts the sum one above the stored
    // checksum.
    const std::vector<uint8_t> damaged = [this] {
        std::vector<uint8_t> bytes = sound;
        bytes[0] ^= 0x01;  // header changed, checksum not
        return bytes;
    }();
};

// The primary index, its backup and the medium: which copy is read and what is written.
TEST_F(SearchlibOpenIndex, PrimaryBackupAndMediumDecideWhatIsReadAndWritten) {
    using Bytes = std::optional<std::vector<uint8_t>>;
    // Damaged in another way than the primary, by length, so that the bytes afterwards would show
    // if one file had been copied over the other.
    std::vector<uint8_t> otherDamage = sound;
    otherDamage.push_back(0);
    struct Case {
        const char* name;
        Bytes primary, backup;  // nullopt: no such file
        bool readOnlyMedium;
        bool opens, fromBackup;
        Bytes primaryAfter, backupAfter;  // the files' bytes after the open
        const char* printed;              // a part of what the open prints
    };
    // A repaired primary is the file that is then read, so fromBackup stays false in those rows.
    // It is true only where the primary is damaged and can't be rewritten. A sound primary doesn't
    // make up for a missing backup. On Linux errno 30 is EROFS, a read-only file system.
    const Case cases[] = {
        {"sound primary, damaged backup: the backup is left alone", sound, damaged, false, true, false, sound,
         damaged, ""},
        {"damaged primary: rewritten from the backup", damaged, sound, false, true, false, sound, sound, ""},
        {"missing primary: written from the backup", std::nullopt, sound, false, true, false, sound, sound,
         ""},
        {"both damaged: nothing opens, nothing is written", damaged, otherDamage, false, false, false,
         damaged, otherDamage, ""},
        {"missing backup: the root fails", sound, std::nullopt, false, false, false, sound, std::nullopt, ""},
        {"write-protected medium: searched read-only", sound, sound, true, true, false, sound, sound, ""},
        {"write-protected medium, damaged primary: never read, the backup is", damaged, sound, true, true,
         true, damaged, sound, "errno=30,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so the files of the case before must go, or a missing file
        // would not be missing.
        for (const char* name : {"index00.bin", "index01.bin"}) ::unlink((dir / name).c_str());
        if (c.primary) WriteIndex("index00.bin", *c.primary);
        if (c.backup) WriteIndex("index01.bin", *c.backup);
        ASSERT_EQ(Open(c.readOnlyMedium ? FileOpener(ReadOnlyMedium) : FileOpener(OpenFile)), c.opens);
        if (c.opens) {
            EXPECT_EQ(context.fromBackup, c.fromBackup);
            EXPECT_EQ(context.header.file_count(), 3u);
            // Whichever copy was chosen, its content must be the sound image.
            EXPECT_EQ(ContextBytes(), sound);
        }
        if (c.primaryAfter) {
            EXPECT_EQ(ReadBytes(dir / "index00.bin"), *c.primaryAfter);
        }
        if (c.backupAfter) {
            EXPECT_EQ(ReadBytes(dir / "index01.bin"), *c.backupAfter);
        }
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
    }
}

// Opening a pipe for reading normally waits for a writer, and there is none here, so an opener
// that waits would hang this test rather than fail it.
TEST_F(SearchlibOpenIndex, PipesInPlaceOfFilesFailWithoutBlocking) {
    for (const char* name : {"file.bin", "index00.bin", "index01.bin"}) {
        ASSERT_EQ(::mkfifo((dir / name).c_str(), 0644), 0);
    }
    EXPECT_FALSE(Open());

    // A pipe as the primary can't be rewritten either; the sound backup is read.
    ::unlink((dir / "index01.bin").c_str());
    // The pipe had to be removed first, because opening it for writing would wait for a reader.
    WriteIndex("index01.bin", sound);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(context.fromBackup);
}

// The link target is not an index, so the primary counts as unsound and a repair is tried.
// Following the link would replace notes.txt with index bytes; its content is therefore compared
// afterwards.
TEST_F(SearchlibOpenIndex, PrimaryThatLinksElsewhereIsNotOverwritten) {
    TempDir elsewhere;
    WriteBytes(elsewhere / "notes.txt", {'k', 'e', 'e', 'p'});
    ASSERT_EQ(::symlink((elsewhere / "notes.txt").c_str(), (dir / "index00.bin").c_str()), 0);
    WriteIndex("index01.bin", sound);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(context.fromBackup);
    EXPECT_EQ(ContextBytes(), sound);
    EXPECT_EQ(ReadBytes(elsewhere / "notes.txt"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    // On Linux errno 40 is ELOOP, which an open that refuses to follow symbolic links reports.
    EXPECT_NE(printed.find("errno=40,"), std::string::npos) << printed;
}

TEST_F(SearchlibOpenIndex, RepairThatLeavesPrimaryUnsoundFallsBackToBackup) {
    // The primary is truncated but every write fails, as on a full medium.
    const FileOpener fullMedium = [](const std::string& path, int flags) {
        // Reads go to the real files, so verification sees the damaged primary and the sound
        // backup.
        if ((flags & O_ACCMODE) == O_RDONLY) return OpenFile(path, flags);
        // Opened only for what the flags do to the real file; the descriptor closes when the
        // lambda returns.
        const UniqueFd truncated(OpenFile(path, flags));
        // On Linux each write to /dev/full fails with ENOSPC, which is errno 28, the number
        // expected in the printed text.
        return OpenFile("/dev/full", O_WRONLY);
    };
    WriteIndex("index00.bin", damaged);
    WriteIndex("index01.bin", sound);
    ASSERT_TRUE(Open(fullMedium));
    EXPECT_TRUE(context.fromBackup);
    EXPECT_EQ(ContextBytes(), sound);
    EXPECT_NE(printed.find("errno=28,"), std::string::npos) << printed;
}

TEST_F(SearchlibOpenIndex, NamesAreFoundIgnoringCaseAfterExactName) {
    WriteIndex("INDEX00.BIN", sound);
    WriteIndex("Index01.Bin", sound);
    ASSERT_TRUE(Open());

    // An exact name wins over another spelling in the same folder.
    WriteIndex("index00.bin", damaged);
    WriteIndex("index01.bin", damaged);
    // The sound files in the other spelling are still in the folder, so this failure shows that
    // the exact names were taken and the others not tried afterwards.
    EXPECT_FALSE(Open());
}

// The content of one "file.bin": two names in 32-byte fields, and the length to which the file is
// cut.
struct NamesCase {
    const char* name;
    std::string primary;  // at byte 0 of "file.bin"
    std::string backup;   // at byte 32
    size_t size;          // of "file.bin"
    bool namedPairUsed;
};

void PrintTo(const NamesCase& c, std::ostream* os) {
    *os << c.name;
}

class SearchlibFileBin : public testing::TestWithParam<NamesCase> {};

// 5 + 23 + 4 = 32 characters fill the field and leave no room for a terminating zero, so the name
// must end at the field's edge and not run on into the second name.
const std::string kFullFieldName = "index" + std::string(23, 'x') + ".bin";

// The pair that "file.bin" names is sound; "index00.bin" and "index01.bin" are not.
TEST_P(SearchlibFileBin, ChoosesIndexNames) {
    // Whether the open succeeds tells which pair was chosen: the default names lead to 3-byte
    // files that can't pass verification.
    const NamesCase& c = GetParam();
    TempDir dir;
    const std::vector<uint8_t> sound = ThreeFiles().Bytes();
    ::mkdir((dir / "sub").c_str(), 0755);
    // The upper-case names and the one in the sub-folder exist as sound files too, so those cases
    // can fail only because the names are refused, not because a file is absent.
    for (const std::string& name :
         {std::string("myindex_a.bin"), std::string("myindex_b.bin"), std::string("MYINDEX_A.BIN"),
          std::string("MYINDEX_B.BIN"), std::string("sub/index_x.bin"), kFullFieldName}) {
        WriteBytes(dir / name, sound);
    }
    WriteBytes(dir / "index00.bin", {1, 2, 3});
    WriteBytes(dir / "index01.bin", {1, 2, 3});
    // The zero fill ends each name that is shorter than its field.
    std::vector<uint8_t> fileBin(64, 0);
    std::copy(c.primary.begin(), c.primary.end(), fileBin.begin());
    std::copy(c.backup.begin(), c.backup.end(), fileBin.begin() + 32);
    // At 20 bytes the first name, 13 characters long, is whole and the second field is missing. At
    // 40 bytes only 8 bytes of the second field remain, "myindex_", which lacks ".bin". Either way
    // both default names are used, as one usable name is not enough.
    fileBin.resize(c.size);
    // Written in upper case, so reading the names also depends on finding "file.bin" ignoring
    // case.
    WriteBytes(dir / "FILE.BIN", fileBin);

    IndexContext context;
    testing::internal::CaptureStdout();
    const bool opened = OpenIndex(context, dir.path(), OpenFile);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(opened, c.namedPairUsed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchlibFileBin,
    testing::Values(NamesCase{"BothNamesValid", "myindex_a.bin", "myindex_b.bin", 64, true},
                    NamesCase{"NameFillsWholeField", kFullFieldName, "myindex_b.bin", 64, true},
                    NamesCase{"FirstLacksIndex", "myfile_a.bin", "myindex_b.bin", 64, false},
                    NamesCase{"UpperCaseNames", "MYINDEX_A.BIN", "MYINDEX_B.BIN", 64, false},
                    NamesCase{"NoSecondName", "myindex_a.bin", "", 20, false},
                    NamesCase{"SecondNameCutByFileEnd", "myindex_a.bin", "myindex_b.bin", 40, false},
                    NamesCase{"NamesLeaveRoot", "sub/index_x.bin", "sub/index_x.bin", 64, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zv::search
