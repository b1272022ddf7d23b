#pragma once
// A native library's bytes, with its ELF header and program headers to
// change, for files that the system's loader or the host's pre-check meet.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <elf.h>
#include <link.h>

namespace orvane::test {

class ElfBytes {
public:
    explicit ElfBytes(std::string library) : bytes(std::move(library)) {}
    ElfW(Ehdr) Header() const { return Read<ElfW(Ehdr)>(0); }
    void SetHeader(const ElfW(Ehdr)& h) { Write(0, h); }
    ElfW(Phdr) Segment(size_t i) const { return Read<ElfW(Phdr)>(SegmentAt(i)); }
    void SetSegment(size_t i, const ElfW(Phdr)& p) { Write(SegmentAt(i), p); }
    // The last segment of this type.
    size_t Last(uint32_t type) const {
        size_t found = std::numeric_limits<size_t>::max();
        for (size_t i = 0; i < Header().e_phnum; ++i)
            if (Segment(i).p_type == type) found = i;
        EXPECT_NE(found, std::numeric_limits<size_t>::max()) << "no segment of type " << type;
        return found;
    }
    uint64_t Size() const { return bytes.size(); }

    std::string bytes;

private:
    size_t SegmentAt(size_t i) const { return Header().e_phoff + i * sizeof(ElfW(Phdr)); }
    template <class T>
    T Read(size_t at) const {
        T value{};
        if (at + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof value);
        return value;
    }
    template <class T>
    void Write(size_t at, const T& value) {
        if (at + sizeof value <= bytes.size()) std::memcpy(bytes.data() + at, &value, sizeof value);
    }
};

// The library whole, with its dynamic section placed at an address that no
// process has: the system's loader faults reading it, wherever the library
// lands.
inline std::string DynamicSectionAtNoAddress(const std::string& library) {
    ElfBytes elf(library);
    const size_t dynamic = elf.Last(PT_DYNAMIC);
    ElfW(Phdr) p = elf.Segment(dynamic);
    p.p_vaddr += 0x4000000000000000; // far outside the canonical addresses
    elf.SetSegment(dynamic, p);
    return elf.bytes;
}

} // namespace orvane::test
