// Writes the procedurally drawn interface pictures as PNG files (with a border file beside
// each nine-sliced one) into the folder given on the command line, normally assets/ui.
#include <stb_image_write.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/ui/UiSprites.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui-sprites OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (const std::string& name : Engine::UiSprites::Names()) {
        const auto sprite = Engine::UiSprites::Draw(name);
        const std::string file = dir + "/" + name + ".png";
        if (!stbi_write_png(file.c_str(), sprite->width, sprite->height, 4, sprite->rgba.data(),
                            sprite->width * 4)) {
            std::fprintf(stderr, "ui-sprites: cannot write %s\n", file.c_str());
            return 1;
        }
        if (sprite->Sliced()) {
            std::ofstream border(file + ".json");
            const auto& b = sprite->border;
            border << "{\"border\": [" << b.x << ", " << b.y << ", " << b.z << ", " << b.w
                   << "]}\n";
            if (!border) {
                std::fprintf(stderr, "ui-sprites: cannot write %s.json\n", file.c_str());
                return 1;
            }
        }
        std::printf("%s\n", file.c_str());
    }
    return 0;
}
