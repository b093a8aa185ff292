#ifndef CORVANTIS_TABLECHECKPROTOCOL_H
#define CORVANTIS_TABLECHECKPROTOCOL_H

/* What passes between the table check (MakeDB) and the table-check library TBLSCN.so. Plain C,
 * so both sides agree on the layout whatever compiles them.
 *
 * A tagged-value list is a contiguous array of TblscnElement, passed as the address of its first
 * element and the index of its last (count - 1). Each element carries one value and its tag.
 * The value is a union wide enough for a pointer: an integer or Boolean occupies its low bytes,
 * the other bytes are zero. Texts and procedures are addresses owned by the caller and valid
 * only for the duration of the call they are passed in.
 *
 * The library exports:
 *   DEF(first, lastIndex): one list; no result. Never throws, never crashes on a bad list.
 *   GET(buffer, capacity): writes a length byte followed by at most min(capacity, 255) bytes of
 *     UTF-8 into buffer (which holds capacity + 1 bytes); an empty text means success.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum TblscnTag
{
    TBLSCN_TAG_INTEGER = 0,    /* value.integer: the signed integer itself */
    TBLSCN_TAG_BOOLEAN = 1,    /* value.boolean: 0 False, 1 True */
    TBLSCN_TAG_SHORT_TEXT = 4, /* value.shortText: a length byte, then that many characters */
    TBLSCN_TAG_ADDRESS = 5,    /* value.procedure: a procedure of no arguments */
    TBLSCN_TAG_LONG_TEXT = 11  /* value.longText: zero-terminated UTF-8 characters */
};

typedef void (*TblscnProcedure)(void);

typedef struct TblscnElement
{
    union {
        int32_t integer;
        uint8_t boolean;
        const unsigned char* shortText;
        TblscnProcedure procedure;
        const char* longText;
        uint64_t raw; /* zeroed first, so unused bytes carry nothing */
    } value;
    uint8_t tag; /* a TblscnTag */
} TblscnElement;

typedef void (*TblscnDefEntry)(const TblscnElement* first, int32_t lastIndex);
typedef void (*TblscnGetEntry)(unsigned char* buffer, int32_t capacity);

/* The first element of every record passed while a table is described. */
enum TblscnRecordKind
{
    TBLSCN_RECORD_RUN = 0, /* the one-element list [0]: check and repair the described tables */
    TBLSCN_RECORD_TABLE = 1,
    TBLSCN_RECORD_FIELD = 2,
    TBLSCN_RECORD_INDEX = 3,
    TBLSCN_RECORD_CHECK = 4
};

/* Field type codes of the field record. */
enum TblscnFieldType
{
    TBLSCN_FIELD_ALPHA = 0x101,
    TBLSCN_FIELD_DATE = 0x104,
    TBLSCN_FIELD_MEMO = 0x106,
    TBLSCN_FIELD_LONG_INTEGER = 0x10B,
    TBLSCN_FIELD_LOGICAL = 0x10E,
    TBLSCN_FIELD_AUTOINCREMENT = 0x10F
};

/* Fixed values of the records that carry no information of the table definitions. */
enum TblscnConstants
{
    TBLSCN_END_OF_KEY = -1,         /* closes the key-field list and each check value */
    TBLSCN_INDEX_BLOCK = 2048,      /* the index record's second-last element */
    TBLSCN_INDEX_PRIMARY = 6,       /* flags of the primary index */
    TBLSCN_INDEX_SECONDARY = 64,    /* flags of a secondary index */
    TBLSCN_CHECK_REQUIRED = 2,      /* third element of a check record */
    TBLSCN_CHECK_INTEGER_HIGH = 128 /* last of the four elements of an integer check value */
};

#define TBLSCN_DEF_ENTRY "DEF"
#define TBLSCN_GET_ENTRY "GET"
#define TBLSCN_ERROR_CAPACITY 255

#ifdef __cplusplus
}
#endif

#endif
