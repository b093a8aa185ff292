// Stands in for TBLSCN.so in the tests of the caller's side. It writes down every list DEF is
// given, calls the registered describers on the run command as the real library does, and
// writes into the check's directory:
//   calls.txt        one line per DEF call: integers, True/False, "short text", @ for an
//                    address, L"long text", separated by ", ";
//   loaded-from.txt  the file this copy was loaded from.
// GET hands out the content of reply.txt in that directory, or an empty text.
// FAKE_WITHOUT_DEF / FAKE_WITHOUT_GET build copies that lack an entry.
// Its constructor sets FAKE_TBLSCN_MAPPED in the environment, so a test can tell whether a
// copy that must be refused was mapped at all.
#include "TableCheckProtocol.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

__attribute__((constructor)) void recordMapping()
{
    setenv("FAKE_TBLSCN_MAPPED", "1", 1);
}

std::string directory;
std::vector<std::string> calls;
std::vector<TblscnProcedure> describers;

[[maybe_unused]] std::string describe(const TblscnElement& e)
{
    switch (e.tag) {
    case TBLSCN_TAG_INTEGER:
        return std::to_string(e.value.integer);
    case TBLSCN_TAG_BOOLEAN:
        return e.value.boolean == 1 ? "True" : e.value.boolean == 0 ? "False" : "Boolean?";
    case TBLSCN_TAG_SHORT_TEXT:
        return '"' +
               std::string(reinterpret_cast<const char*>(e.value.shortText + 1),
                           e.value.shortText[0]) +
               '"';
    case TBLSCN_TAG_ADDRESS:
        return "@";
    case TBLSCN_TAG_LONG_TEXT:
        return "L\"" + std::string(e.value.longText) + '"';
    }
    return "tag" + std::to_string(e.tag);
}

std::string ownPath()
{
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&ownPath), &info);
    return info.dli_fname != nullptr ? info.dli_fname : "";
}

[[maybe_unused]] void finish()
{
    std::ofstream out(directory + "/calls.txt");
    for (const std::string& line : calls)
        out << line << '\n';
    std::ofstream(directory + "/loaded-from.txt") << ownPath();
}

} // namespace

extern "C" {

#ifndef FAKE_WITHOUT_DEF
__attribute__((visibility("default"))) void DEF(const TblscnElement* first, int32_t lastIndex)
{
    std::string line;
    for (int32_t i = 0; i <= lastIndex; ++i)
        line += (i > 0 ? ", " : "") + describe(first[i]);
    calls.push_back(line);
    if (first[0].tag == TBLSCN_TAG_BOOLEAN) {
        directory =
            lastIndex >= 1 && first[1].tag == TBLSCN_TAG_LONG_TEXT ? first[1].value.longText : ".";
        calls = {line};
        describers.clear();
    } else if (first[0].tag == TBLSCN_TAG_ADDRESS) {
        describers.push_back(first[0].value.procedure);
    } else if (lastIndex == 0 && first[0].tag == TBLSCN_TAG_INTEGER &&
               first[0].value.integer == 0) {
        for (TblscnProcedure describer : describers)
            describer();
        finish();
    }
}
#endif

#ifndef FAKE_WITHOUT_GET
__attribute__((visibility("default"))) void GET(unsigned char* buffer, int32_t capacity)
{
    std::ifstream in(directory + "/reply.txt");
    std::stringstream reply;
    reply << in.rdbuf();
    std::string text = reply.str().substr(0, size_t(capacity < 255 ? capacity : 255));
    buffer[0] = static_cast<unsigned char>(text.size());
    std::memcpy(buffer + 1, text.data(), text.size());
}
#endif
}
