/*
 * Chooses the index file that a search of one root reads. OpenIndex opens and verifies the primary
 * and the backup; when only the backup is sound, it copies the backup over the primary and
 * verifies the result again. The chosen descriptor and its own verified header go into the context
 * together.
 */
#include "searchlib/src/index_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "searchlib/src/root_folder.h"

namespace zv::search {
namespace {

struct VerifiedFile {
    UniqueFd fd;
    IndexHeader header{};
    bool sound = false;
};

VerifiedFile OpenVerified(const std::string& path, const FileOpener& open) {
    VerifiedFile file;
    file.fd = UniqueFd(open(path, kReadFlags));
    file.sound = file.fd.valid() && VerifyIndexFile(file.fd.get(), file.header);
    return file;
}

void PrintErrno(int error) {
    std::printf("errno=%d,str=%s\n", error, std::strerror(error));
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Rewrites the primary with the bytes of the backup. A primary that can't be created or written is left for
// the caller's second verification to find. A primary that is a symbolic link is not followed: a copied
// folder must not make the repair overwrite a file elsewhere.
void RewritePrimary(const std::string& primaryPath, int backupFd, const FileOpener& open) {
    UniqueFd primary(open(primaryPath, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOFOLLOW));
    if (!primary.valid()) {
        PrintErrno(errno);
        return;
    }
    std::vector<uint8_t> chunk(64 * 1024);
    for (uint64_t offset = 0;;) {
        const long n = ReadAt(backupFd, chunk.data(), chunk.size(), offset);
        if (n <= 0) return;
        if (!WriteAll(primary.get(), chunk.data(), static_cast<size_t>(n))) {
            PrintErrno(errno);
            return;
        }
        offset += static_cast<uint64_t>(n);
    }
}

}  // namespace

bool VerifyIndexFile(int fd, IndexHeader& header) {
    if (ReadAt(fd, header.bytes, kHeaderSize, 0) != static_cast<long>(kHeaderSize)) {
        std::printf("read file error\n");
        return false;
    }
    const uint32_t n = header.file_count();
    // The test of head() also rejects an index of zero files, so an accepted header has n of at
    // least 1, which the walk needs because it takes entry numbers modulo n.
    if (header.used_count() > n || header.aux_count() > n || header.head() >= n) {
        std::printf("count file error\n");
        return false;
    }
    const off_t end = ::lseek(fd, 0, SEEK_END);
    // The length must match exactly: two files need 512 + 2 * (16 + 8192) = 16928 bytes.
    if (end < 0 || static_cast<uint64_t>(end) != IndexFileLength(n)) {
        std::printf("file len error\n");
        return false;
    }
    // Adds the 508 header bytes before the stored sum; at 255 each they reach 129540, so the sum
    // can't wrap. The table and the blocks are not covered.
    uint32_t sum = 0;
    for (uint64_t i = 0; i < kChecksumOffset; ++i) sum += header.bytes[i];
    if (sum != header.checksum()) {
        std::printf("verify error\n");
        return false;
    }
    return true;
}

bool OpenIndex(IndexContext& context, const std::string& root, const FileOpener& open) {
    context = IndexContext{};
    RootFolder folder(root);
    const IndexNames names = ReadIndexNames(folder, open);
    const std::string primaryPath = folder.PathOf(names.primary);
    VerifiedFile primary = OpenVerified(primaryPath, open);
    VerifiedFile backup = OpenVerified(folder.PathOf(names.backup), open);
    // A backup that can't be opened fails the root even when the primary is sound; one that opens
    // but is unsound matters only when the primary is unsound too.
    if (!backup.fd.valid()) return false;
    if (!primary.sound) {
        if (!backup.sound) return false;
        primary.fd.reset();
        RewritePrimary(primaryPath, backup.fd.get(), open);
        primary = OpenVerified(primaryPath, open);
    }
    // If the rewritten primary still fails, the backup is read directly; the file not chosen
    // closes on return.
    VerifiedFile& chosen = primary.sound ? primary : backup;
    context.file = std::move(chosen.fd);
    context.header = chosen.header;
    context.fromBackup = !primary.sound;
    return true;
}

}  // namespace zv::search
