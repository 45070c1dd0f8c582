// SPDX-License-Identifier: MIT
#include "ui/widgets/lookupcombobox.h"

#include "core/valuekind.h"
#include "core/variant.h"
#include "db/query.h"

namespace ui {

namespace {

// Keys compare as the platform's variants do: 10 and 10.0 are the same company.
bool sameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return false;
    if (core::valueKind(a.typeId()) == core::ValueKind::Text ||
        core::valueKind(b.typeId()) == core::ValueKind::Text)
        return core::varToStr(a) == core::varToStr(b);
    return a.toDouble() == b.toDouble();
}

} // namespace

LookupComboBox::LookupComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, &LookupComboBox::choose);
}

void LookupComboBox::setListSource(db::Query *query)
{
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (m_query) {
        connect(m_query, &db::Query::opened, this, &LookupComboBox::reload);
        connect(m_query, &db::Query::closed, this, &LookupComboBox::reload);
    }
    reload();
}

void LookupComboBox::setKeyField(const QString &name)
{
    m_keyField = name;
    reload();
}

void LookupComboBox::setListField(const QString &name)
{
    m_listField = name;
    reload();
}

void LookupComboBox::reload()
{
    m_reloading = true;
    clear();
    m_keys.clear();
    db::Field *key = m_query && m_query->isActive() ? m_query->findField(m_keyField) : nullptr;
    db::Field *list = m_query && m_query->isActive() ? m_query->findField(m_listField) : nullptr;
    if (key && list) {
        for (int row = 0; row < m_query->recordCount(); ++row) {
            m_keys.append(m_query->valueAt(row, key->index()));
            addItem(core::varToStr(m_query->valueAt(row, list->index())));
        }
    }
    int found = -1;
    for (int i = 0; i < m_keys.size() && found < 0; ++i) {
        if (sameKey(m_keys.at(i), m_keyValue))
            found = i;
    }
    setCurrentIndex(found);
    m_reloading = false;
}

QVariant LookupComboBox::keyValue() const
{
    return m_keyValue;
}

void LookupComboBox::setKeyValue(const QVariant &value)
{
    m_keyValue = value;
    int found = -1;
    for (int i = 0; i < m_keys.size() && found < 0; ++i) {
        if (sameKey(m_keys.at(i), value))
            found = i;
    }
    setCurrentIndex(found);
    if (found >= 0 && m_query && m_query->isActive())
        m_query->setRecNo(found + 1);
    emit keyValueChanged(m_keyValue);
}

void LookupComboBox::choose(int index)
{
    if (m_reloading || index < 0 || index >= m_keys.size())
        return;
    setKeyValue(m_keys.at(index));
}

} // namespace ui
