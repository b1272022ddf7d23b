/*
 * Reads a file, applies a caller's change and writes the result whole. UpdateWhole holds the
 * folder lock for the whole cycle and hands it to TryWhileChanged. WriteWhole gets the identity
 * that was read, so a file that changed in between throws EFileChanged, and the cycle is run
 * again. ReadCurrent first rolls back any unfinished write in place, so each pass reads a whole
 * file.
 */
#include "FileUpdate.h"

#include "FolderLock.h"
#include "InPlace.h"
#include "WholeFile.h"

#include <random>
#include <thread>

namespace orvane::files {

std::optional<FileContent> ReadCurrent(const FilePath& path) {
    RecoverInPlace(path);
    return ReadWhole(path);
}

void TryWhileChanged(const FilePath& path, const std::function<void(bool again)>& write) {
    const auto deadline = std::chrono::steady_clock::now() + kTryFor;
    // Each thread has its own generator, so the pauses need no shared lock.
    thread_local std::mt19937 random{std::random_device{}()};
    for (bool again = false;; again = true) {
        try {
            write(again);
            return;
        } catch (const EFileChanged&) {
            if (std::chrono::steady_clock::now() >= deadline)
                throw EFileChanged("\"" + ResolveLinks(path) + "\" kept changing while it was saved, and is left as it is",
                                   0, "another program kept changing it");
        }
        // Two writers that met go on a moment apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(1, 20)(random)));
    }
}

bool UpdateWhole(const FilePath& path,
                 const std::function<std::optional<std::string>(const std::optional<std::string>&)>& change) {
    const FolderLock lock(path);
    bool written = false;
    TryWhileChanged(path, [&](bool) {
        std::optional<FileContent> current = ReadCurrent(path);
        std::optional<std::string> bytes;
        FileIdentity read;
        if (current) {
            read = current->identity;
            bytes = std::move(current->bytes);
        }
        const std::optional<std::string> next = change(bytes);
        // Set on every pass, so the result is the last pass's. A change that gives bytes first and
        // then nullopt on a retry returns false.
        written = next.has_value();
        if (next) WriteWhole(path, *next, &read);
    });
    return written;
}

} // namespace orvane::files
