/*
 * Returns the same fixed edition word on every call.
 */
#include "VX3_ApplicationConstants.h"

QString EditionName()
{
    return QStringLiteral("Lite");
}
