// SPDX-License-Identifier: MIT
#include "valuekind.h"

#include <iterator>

namespace core {
namespace {

struct TypeEntry
{
    int typeId;
    ValueKind kind;
    bool wide = false;
    bool isUnsigned = false;
};

// The one table of the types the platform's values come in.
constexpr TypeEntry typeTable[] = {
    {QMetaType::UnknownType, ValueKind::Null},
    {QMetaType::Nullptr, ValueKind::Null},
    {QMetaType::Bool, ValueKind::Bool},
    {QMetaType::Char, ValueKind::Integer},
    {QMetaType::SChar, ValueKind::Integer},
    {QMetaType::UChar, ValueKind::Integer, false, true},
    {QMetaType::Short, ValueKind::Integer},
    {QMetaType::UShort, ValueKind::Integer, false, true},
    {QMetaType::Int, ValueKind::Integer},
    {QMetaType::UInt, ValueKind::Integer, true, true},
    {QMetaType::Long, ValueKind::Integer, true},
    {QMetaType::ULong, ValueKind::Integer, true, true},
    {QMetaType::LongLong, ValueKind::Integer, true},
    {QMetaType::ULongLong, ValueKind::Integer, true, true},
    {QMetaType::Float, ValueKind::Decimal},
    {QMetaType::Double, ValueKind::Decimal},
    {QMetaType::QString, ValueKind::Text},
    {QMetaType::QChar, ValueKind::Text},
    {QMetaType::QByteArray, ValueKind::Bytes},
    {QMetaType::QDate, ValueKind::Date},
    {QMetaType::QDateTime, ValueKind::DateTime},
    {QMetaType::QTime, ValueKind::Time},
};

// Qt's built-in type ids below this bound (every one of the table's) index the lookup below.
constexpr int IndexedTypes = 64;

struct TypeIndex
{
    signed char entry[IndexedTypes];
};

constexpr TypeIndex makeIndex()
{
    TypeIndex index{};
    for (signed char &e : index.entry)
        e = -1;
    for (int i = 0; i < int(std::size(typeTable)); ++i)
        index.entry[typeTable[i].typeId] = static_cast<signed char>(i);
    return index;
}

constexpr TypeIndex typeIndex = makeIndex();
static_assert(typeIndex.entry[QMetaType::QTime] >= 0, "every type of the table is indexed");

const TypeEntry *entryFor(int typeId)
{
    if (typeId < 0 || typeId >= IndexedTypes || typeIndex.entry[typeId] < 0)
        return nullptr;
    return &typeTable[typeIndex.entry[typeId]];
}

} // namespace

ValueKind valueKind(int typeId)
{
    const TypeEntry *entry = entryFor(typeId);
    return entry ? entry->kind : ValueKind::Other;
}

ValueKind valueKind(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return ValueKind::Null;
    return valueKind(value.metaType().id());
}

bool isWideInteger(int typeId)
{
    const TypeEntry *entry = entryFor(typeId);
    return entry && entry->wide;
}

bool isUnsignedInteger(int typeId)
{
    const TypeEntry *entry = entryFor(typeId);
    return entry && entry->isUnsigned;
}

} // namespace core
