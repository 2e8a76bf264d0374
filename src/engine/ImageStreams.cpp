// ImageStreams: SDL streams over memory for decoding and encoding pictures.
#include "engine/ImageStreams.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Builds SDL streams over memory by filling in their callbacks: one kind reads a borrowed byte
// range, the other appends to a borrowed vector. Both keep their state in data1. A reading stream
// owns its ReadPosition and deletes it on close, while a writing stream points at the caller's
// vector and leaves it alone. The lambdas capture nothing, which lets them convert to the plain
// function pointers SDL expects.
struct ReadPosition {
    const uint8_t* data;
    size_t size;
    size_t at;
};

// Valid only for reading streams: the cast is unchecked, and a writing stream keeps a vector in
// the same field.
ReadPosition* _position(SDL_RWops* stream) {
    return static_cast<ReadPosition*>(stream->hidden.unknown.data1);
}

std::vector<uint8_t>* _bytes(SDL_RWops* stream) {
    return static_cast<std::vector<uint8_t>*>(stream->hidden.unknown.data1);
}

}  // namespace

SDL_RWops* ImageStreams::readingStream(const uint8_t* data, size_t size) {
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) return nullptr;
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->hidden.unknown.data1 = new ReadPosition{data, size, 0};
    stream->size = [](SDL_RWops* self) -> Sint64 { return static_cast<Sint64>(_position(self)->size); };
    stream->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        ReadPosition* position = _position(self);
        const Sint64 base = whence == RW_SEEK_SET   ? 0
                            : whence == RW_SEEK_CUR ? static_cast<Sint64>(position->at)
                                                    : static_cast<Sint64>(position->size);
        const Sint64 target = base + offset;
        // Keeps the position within 0 and size, which the subtraction in read relies on. With 10
        // bytes, -4 from the end gives 6, while 11 from the start gives -1 and moves nothing.
        if (target < 0 || target > static_cast<Sint64>(position->size)) return -1;
        position->at = static_cast<size_t>(target);
        return target;
    };
    stream->read = [](SDL_RWops* self, void* target, size_t size, size_t count) -> size_t {
        ReadPosition* position = _position(self);
        // Prevents a division by zero below and a product that would wrap around.
        if (size == 0 || count > SIZE_MAX / size) return 0;
        const size_t wanted = size * count;
        // With 6 bytes left, a request for 2 objects of 4 bytes copies 6, zeroes the last 2 and
        // returns 1, as only complete objects are counted.
        const size_t available = std::min(wanted, position->size - position->at);
        std::memcpy(target, position->data + position->at, available);
        std::memset(static_cast<uint8_t*>(target) + available, 0, wanted - available);
        position->at += available;
        return available / size;
    };
    stream->write = [](SDL_RWops*, const void*, size_t, size_t) -> size_t { return 0; };
    stream->close = [](SDL_RWops* self) -> int {
        delete _position(self);
        SDL_FreeRW(self);
        return 0;
    };
    return stream;
}

SDL_RWops* ImageStreams::writingStream(std::vector<uint8_t>& bytes) {
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) return nullptr;
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->hidden.unknown.data1 = &bytes;
    stream->size = [](SDL_RWops* self) -> Sint64 { return static_cast<Sint64>(_bytes(self)->size()); };
    stream->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        // The encoder only writes forwards: asking where it is, is the only seek it may make.
        const auto end = static_cast<Sint64>(_bytes(self)->size());
        // The write position is the end of the vector, so seeking from the current position and
        // from the end are the same. After 100 bytes, offset 0 from either or 100 from the start
        // answers 100; other targets fail.
        const Sint64 target = whence == RW_SEEK_SET ? offset : end + offset;
        return target == end ? end : -1;
    };
    stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    stream->write = [](SDL_RWops* self, const void* source, size_t size, size_t count) -> size_t {
        const auto* first = static_cast<const uint8_t*>(source);
        // Growing may move the vector's storage, which is why the stream holds the vector and not
        // a pointer to its bytes.
        _bytes(self)->insert(_bytes(self)->end(), first, first + size * count);
        return count;
    };
    stream->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return stream;
}

}  // namespace engine
