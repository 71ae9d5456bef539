// qmsdescribe FILE.qms: prints the text description of a model file (exit 1 when it is broken).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "qms/Qms.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qmsdescribe FILE.qms\n");
        // Exit codes: 2 for bad usage or an unreadable file, 1 for a file DescribeQms rejects.
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qmsdescribe: cannot open %s\n", argv[1]);
        return 2;
    }
    // Reads the whole file as raw bytes; the extra parentheses make this a variable definition
    // rather than a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text, error;
    bool ok = qms::DescribeQms(bytes.data(), bytes.size(), text, error);
    // The text is printed even when DescribeQms fails, so any partial description reaches stdout
    // before the error goes to stderr.
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!ok) {
        std::fprintf(stderr, "qmsdescribe: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
