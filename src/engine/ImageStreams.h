// ImageStreams: SDL streams over memory for decoding and encoding pictures.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// SDL2_image's PNG reader ignores short reads: at the end of a file cut short it would parse the
// bytes of its previous read again, forever. readingStream reads zeros past the end instead, which
// every decoder refuses. writingStream collects an encoded picture in memory, so that it reaches
// its file in one checked write.
class ImageStreams {
public:
    ImageStreams() = delete;

    // Over data[0, size), which must outlive the stream; closing frees the stream.
    static SDL_RWops* readingStream(const uint8_t* data, size_t size);
    // Appends whatever is written to bytes, which must outlive the stream; it cannot seek back.
    static SDL_RWops* writingStream(std::vector<uint8_t>& bytes);
};

}  // namespace engine
