#pragma once
// The area blocks inside checked files: a block is built in memory and written in one piece, and
// read from the rest of the body at the file's position, which then moves past what the block used.
#include <cstdint>
#include <vector>

#include "data/CheckedFile.h"
#include "data/Md5.h"
#include "area/ByteStream.h"

// Feeds the digest sinks of the area code into an MD5.
class Md5Sink : public IDigestSink {
public:
    explicit Md5Sink(CMd5& md5) : m_md5(md5) {}
    void Update(const void* data, size_t size) override { m_md5.Update(data, size); }

private:
    CMd5& m_md5;
};

// Writes the block; false when the file refused a byte.
bool WriteCheckedBlock(CCheckedFile& file, const ByteWriter& block);

// Reads the body from the position to its end, runs `read` over it and moves the position past the
// bytes it took. Returns the reader's result (0 also when the body cannot be read).
template <class ReadFn>
int32_t ReadCheckedBlock(CCheckedFile& file, ReadFn&& read)
{
    const int64_t size = file.GetBodySize();
    const int32_t position = file.GetPosition();
    if (size < position)
        return 0;
    std::vector<uint8_t> rest(static_cast<size_t>(size - position));
    if (!rest.empty() && file.ReadAt(static_cast<uint64_t>(position), rest.data(), rest.size()) !=
                             static_cast<int64_t>(rest.size()))
        return 0;
    ByteReader in(rest);
    const int32_t result = read(in);
    file.Seek(static_cast<int32_t>(in.Position()), 1);
    return result;
}

// The MD5 of what a feed writes.
template <class FeedFn>
void ComputeFeedDigest(FeedFn&& feed, uint8_t out[16])
{
    CMd5 md5;
    Md5Sink sink(md5);
    feed(sink);
    md5.Final();
    for (int i = 0; i < 16; ++i)
        out[i] = md5.GetDigest()[i];
}
