// Writes the shipped default-tag file: one silent MPEG-1 Layer III frame (32 kbit/s,
// 44100 Hz, single channel, no CRC: header FF FB 10 C4 and 100 zero bytes) followed by an
// empty ID3v1 tag record (genre 255 = none).
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_zqdata OUTPUT\n");
        return 2;
    }
    std::vector<unsigned char> bytes(104, 0);
    bytes[0] = 0xFF;
    bytes[1] = 0xFB;
    bytes[2] = 0x10;
    bytes[3] = 0xC4;
    std::vector<unsigned char> tag(128, 0);
    tag[0] = 'T';
    tag[1] = 'A';
    tag[2] = 'G';
    tag[127] = 0xFF;
    bytes.insert(bytes.end(), tag.begin(), tag.end());
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return (std::fclose(f) == 0 && ok) ? 0 : 1;
}
