// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace report {

class Component;
class Group;
class Report;
class Subreport;

enum class BandType { Title, Header, Detail, GroupHeader, GroupFooter, Summary, Footer };

// A horizontal strip of a report that prints as a whole: the page header and footer on
// every page, the title once at the start, the detail once per row, group headers and
// footers where groups start and end, the summary once after the last row. It owns its
// components. Its before-print handler runs each time it is about to print, with the
// current row of its report's pipeline in place, and may change its components, its own
// visibility or that of other bands.
class Band
{
public:
    Band(Report &report, BandType type, Group *group = nullptr);
    ~Band();
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    BandType type() const { return m_type; }
    Report &report() const { return m_report; }
    Group *group() const { return m_group; }
    // "header", "detail", "groupFooter[AGENTE]"... unless set; pages name their items'
    // band by it.
    QString name() const;
    void setName(const QString &name) { m_name = name; }

    double height() const { return m_height; }
    void setHeight(double mm) { m_height = mm; }
    // A stretching band grows with the memos and subreports it holds.
    bool stretches() const { return m_stretch; }
    void setStretch(bool stretch) { m_stretch = stretch; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // A node of the report's outline each time the band prints (a summary's "Total Geral"),
    // inside the node of the innermost group printing; none unless set.
    QString outlineTitle() const { return m_outlineTitle; }
    void setOutlineTitle(const QString &title) { m_outlineTitle = title; }

    // Fields of the current row that the link of the band's items names, after the break
    // values of the groups open when it prints (see PageLink): what tells one detail line from
    // another within its groups.
    QStringList linkFields() const { return m_linkFields; }
    void setLinkFields(const QStringList &fields) { m_linkFields = fields; }

    void setBeforePrint(std::function<void(Band &band)> handler) { m_beforePrint = std::move(handler); }
    void runBeforePrint();

    // Adds a component, owned by the band.
    template <class T> T *add(const QString &name = QString())
    {
        auto component = std::make_unique<T>();
        T *raw = component.get();
        adopt(std::move(component), name);
        return raw;
    }
    const std::vector<std::unique_ptr<Component>> &components() const { return m_components; }
    Component *component(const QString &name) const; // nullptr when none
    // Its subreports in the order of their top, the visible ones.
    std::vector<Subreport *> visibleSubreports() const;

private:
    void adopt(std::unique_ptr<Component> component, const QString &name);

    Report &m_report;
    BandType m_type;
    Group *m_group;
    QString m_name;
    QStringList m_linkFields;
    double m_height = 0;
    bool m_stretch = false;
    bool m_visible = true;
    QString m_outlineTitle;
    std::function<void(Band &)> m_beforePrint;
    std::vector<std::unique_ptr<Component>> m_components;
};

} // namespace report
