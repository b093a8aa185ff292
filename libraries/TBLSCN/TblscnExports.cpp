// The library's two entries. Both are plain C; nothing thrown inside reaches the caller.
#include "TableCheckProtocol.h"
#include "TableCheckSession.h"

extern "C" {

__attribute__((visibility("default"))) void DEF(const TblscnElement* first, int32_t lastIndex)
{
    TableCheckSession::instance().define(first, lastIndex);
}

__attribute__((visibility("default"))) void GET(unsigned char* buffer, int32_t capacity)
{
    TableCheckSession::instance().report(buffer, capacity);
}
}
