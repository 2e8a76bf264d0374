// Small bitmap-font atlases made by the tests themselves, so label tests do not need the pipeline.
#include "TextTestFont.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/SpriteFrameCache.h"

namespace {

// Draws glyphs with SDL_ttf, or plain white boxes, packs them into one atlas and loads it into the
// sprite-frame cache. Both public functions collect a list of pictures and hand it to writeAtlas,
// which takes over the surfaces, writes the PNG and its frame list to a temporary folder, loads
// them and deletes the folder. The pictures are white, so a glyph's shape lies in the alpha
// channel alone.
constexpr const char* FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int ATLAS_WIDTH = 1024;

// The surface is a plain owning pointer: copying a Picture shares it, and writeAtlas frees it.
struct Picture {
    std::string name;
    SDL_Surface* surface;
};

std::filesystem::path atlasFolder() {
    // One folder per process: CTest runs test cases in parallel processes that all write atlases.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("pyravel-vorn-test-fonts-" + std::to_string(static_cast<long>(getpid())));
    // Runs for every atlas, since writeAtlas removes the folder at its end; an existing folder is
    // no error.
    std::filesystem::create_directories(dir);
    return dir;
}

SDL_Surface* blankSurface(int width, int height) {
    // RGBA32 puts the bytes in the order red, green, blue, alpha on any machine, which alphaAt
    // relies on.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 255, 255, 0));
    return surface;
}

uint8_t& alphaAt(SDL_Surface* surface, int x, int y) {
    // The pitch is the length of a row in bytes and may exceed w * 4. Neither x nor y is checked,
    // so callers must stay inside the surface.
    return static_cast<uint8_t*>(surface->pixels)[y * surface->pitch + x * 4 + 3];
}

// The glyph's alpha grown by radius pixels (a round maximum filter); colour stays white.
SDL_Surface* grown(SDL_Surface* glyph, int radius) {
    SDL_Surface* out = blankSurface(glyph->w, glyph->h);
    for (int y = 0; y < glyph->h; ++y) {
        for (int x = 0; x < glyph->w; ++x) {
            uint8_t best = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x + dx;
                    const int sy = y + dy;
                    // Skips points outside the disc or the surface: with radius 4, (4, 0) counts
                    // but (3, 3) does not, as 18 > 16. The output is no larger than the input, so
                    // growth stops at the edge of the box.
                    if (dx * dx + dy * dy > radius * radius || sx < 0 || sy < 0 || sx >= glyph->w ||
                        sy >= glyph->h) {
                        continue;
                    }
                    best = std::max(best, alphaAt(glyph, sx, sy));
                }
            }
            alphaAt(out, x, y) = best;
        }
    }
    return out;
}

// Packs the pictures in rows into one PNG and writes its frame list; then loads it.
bool writeAtlas(const std::string& atlasName, const std::vector<Picture>& pictures) {
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    std::vector<SDL_Rect> places;
    for (const Picture& picture : pictures) {
        // Placing comes before drawing because the atlas height depends on the rows. One pixel
        // stays free between pictures, which keeps texture filtering from mixing neighbours;
        // widths 40, 40 and 30 start at 0, 41 and 82.
        if (x + picture.surface->w > ATLAS_WIDTH) {
            x = 0;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        places.push_back({x, y, picture.surface->w, picture.surface->h});
        x += picture.surface->w + 1;
        rowHeight = std::max(rowHeight, picture.surface->h);
    }
    SDL_Surface* atlas = blankSurface(ATLAS_WIDTH, y + rowHeight + 1);
    std::string frames;
    for (size_t i = 0; i < pictures.size(); ++i) {
        // SDL_BlitSurface writes the clipped rectangle back, so it gets a copy and places stays
        // intact for the frame list.
        SDL_Rect place = places[i];
        SDL_SetSurfaceBlendMode(pictures[i].surface, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(pictures[i].surface, nullptr, atlas, &place);
        const SDL_Rect& r = places[i];
        const std::string size = "{" + std::to_string(r.w) + "," + std::to_string(r.h) + "}";
        frames += "<key>" + pictures[i].name + "</key><dict><key>frame</key><string>{{" +
                  std::to_string(r.x) + "," + std::to_string(r.y) + "}," + size +
                  "}</string><key>offset</key><string>{0,0}</string>" +
                  "<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0}," + size +
                  "}</string><key>sourceSize</key><string>" + size + "</string></dict>\n";
        SDL_FreeSurface(pictures[i].surface);
    }
    const std::filesystem::path folder = atlasFolder();
    const std::string png = (folder / (atlasName + ".png")).string();
    const std::string plist = (folder / (atlasName + ".plist")).string();
    const bool saved = IMG_SavePNG(atlas, png.c_str()) == 0;
    SDL_FreeSurface(atlas);
    // The temporary stream closes at the end of this statement, so the list is written out before
    // it is loaded.
    std::ofstream(plist) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<plist version=\"1.0\"><dict><key>frames</key><dict>\n"
                         << frames
                         << "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                            "<key>textureFileName</key><string>"
                         << atlasName << ".png</string></dict></dict></plist>\n";
    const bool loaded = saved && engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
    EXPECT_TRUE(loaded) << "test atlas " << plist << " not loaded";
    // The texture is in memory now; the files are not needed any more.
    std::filesystem::remove_all(folder);
    return loaded;
}

}  // namespace

bool makeTestFont(const std::string& fontName, const std::string& resolution, int height,
                  const std::string& characters, const std::map<int, int>& fixedWidths) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        ADD_FAILURE() << "TTF_Init: " << TTF_GetError();
        return false;
    }
    // Three quarters of the box height, 48 for 64, leaves room above and below the glyph.
    TTF_Font* font = TTF_OpenFont(FONT_FILE, height * 3 / 4);
    if (font == nullptr) {
        ADD_FAILURE() << "font " << FONT_FILE << ": " << TTF_GetError();
        return false;
    }
    // Serves both as side space and as growth radius, so an outline fits a box of natural width: 6
    // for height 96, 4 for 64, never below 1.
    const int margin = std::max(1, height / 16);
    std::vector<Picture> pictures;
    for (char c : characters) {
        const auto code = static_cast<unsigned char>(c);
        SDL_Surface* rendered = TTF_RenderGlyph_Blended(font, code, SDL_Color{255, 255, 255, 255});
        if (rendered == nullptr) {
            continue;
        }
        const auto fixed = fixedWidths.find(code);
        const int width = fixed != fixedWidths.end() ? fixed->second : rendered->w + 2 * margin;
        SDL_Surface* glyph = blankSurface(width, height);
        // Centres the rendering; if it is larger than the box, the offset is negative and the blit
        // clips it.
        SDL_Rect place{(width - rendered->w) / 2, (height - rendered->h) / 2, rendered->w, rendered->h};
        SDL_SetSurfaceBlendMode(rendered, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(rendered, nullptr, glyph, &place);
        SDL_FreeSurface(rendered);
        const std::string prefix = fontName + "/" + resolution + "/";
        pictures.push_back({prefix + "_" + std::to_string(code), grown(glyph, margin)});
        pictures.push_back({prefix + std::to_string(code), glyph});
    }
    TTF_CloseFont(font);
    return writeAtlas(fontName + "_" + resolution, pictures);
}

bool makeSolidFrames(const std::string& atlasName, const std::map<std::string, std::pair<int, int>>& frames) {
    std::vector<Picture> pictures;
    // A map iterates in key order, so the frames are packed by name.
    for (const auto& [name, size] : frames) {
        SDL_Surface* surface = blankSurface(size.first, size.second);
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 255, 255, 255));
        pictures.push_back({name, surface});
    }
    return writeAtlas(atlasName, pictures);
}
