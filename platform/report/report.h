// SPDX-License-Identifier: MIT
#pragma once

#include "report/band.h"
#include "report/device.h"
#include "report/documentinfo.h"
#include "report/group.h"
#include "report/pagesetup.h"

#include <QDateTime>
#include <QObject>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace report {

class Component;
class PageList;
class Pipeline;

// A banded report defined in code: page setup in millimetres, a pipeline, bands with their
// components, groups, and before-print handlers. Generating it walks the pipeline once and
// makes a page list; devices render that list. The report is also its own runtime: sums,
// variables and texts that handlers set live in its components.
class Report : public QObject
{
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    PageSetup &pageSetup() { return m_pageSetup; }
    const PageSetup &pageSetup() const { return m_pageSetup; }
    QString documentName() const { return m_documentName; } // the print job's name
    void setDocumentName(const QString &name) { m_documentName = name; }
    // What the PDF files of the report say about themselves; the title defaults to the
    // document name.
    const DocumentInfo &documentInfo() const { return m_documentInfo; }
    void setDocumentInfo(const DocumentInfo &info) { m_documentInfo = info; }
    bool allowPrintToFile() const { return m_allowPrintToFile; }
    void setAllowPrintToFile(bool allow) { m_allowPrintToFile = allow; }
    QString defaultFileType() const { return m_defaultFileType; } // "PDF"
    void setDefaultFileType(const QString &type) { m_defaultFileType = type; }

    // Never leave the title at the bottom of a page without the first detail line after it,
    // nor the summary at the top of a page without the last detail line before it: they go
    // to the next page together. Off unless set.
    bool preventOrphans() const { return m_preventOrphans; }
    void setPreventOrphans(bool prevent) { m_preventOrphans = prevent; }

    // Not owned; none prints the title, one detail and the summary.
    Pipeline *pipeline() const { return m_pipeline; }
    void setPipeline(Pipeline *pipeline) { m_pipeline = pipeline; }

    // The title, header, detail, summary and footer bands, one of each; adding one again
    // raises core::Error, as does a group band type (groups make their own).
    Band &addBand(BandType type, double height);
    Band *band(BandType type) const; // nullptr when not added
    // A group nested inside those added before.
    Group &addGroup(const QString &breakField);
    const std::vector<std::unique_ptr<Group>> &groups() const { return m_groups; }
    // Every band, groups' included, in no particular order.
    std::vector<Band *> allBands() const;
    // A component of any band by name; nullptr when none.
    Component *findComponent(const QString &name) const;

    // Runs once at the start of every generation, before any band.
    void setBeforePrint(std::function<void(Report &report)> handler) { m_beforePrint = std::move(handler); }
    void runBeforePrint();

    // The moment date-time fields print; invalid (the default) means the start of each
    // generation. Fixed runs and tests set it.
    QDateTime dateTime() const { return m_dateTime; }
    void setDateTime(const QDateTime &moment) { m_dateTime = moment; }

    // Finished pages a generation keeps in memory before it writes the older ones to a
    // temporary file (PageList); 48 unless set.
    int pagesInMemory() const { return m_pagesInMemory; }
    void setPagesInMemory(int pages) { m_pagesInMemory = std::max(1, pages); }

    // Where print() sends the pages: "Screen", "Printer" or "PDFFile" (letter case ignored).
    QString deviceType() const { return m_deviceType; }
    void setDeviceType(const QString &type) { m_deviceType = type; }
    bool showPrintDialog() const { return m_showPrintDialog; }
    void setShowPrintDialog(bool show) { m_showPrintDialog = show; }
    // The output file of the file devices.
    QString textFileName() const { return m_textFileName; }
    void setTextFileName(const QString &fileName) { m_textFileName = fileName; }

    // Lays the report out into pages, calling `progress` (when given) each time a page is
    // done. Failures (a closed query, an error raised by a handler) pass on as they are;
    // nothing is kept of a failed run. Generating the report again while it is being
    // generated (from `progress`) raises core::Error.
    std::shared_ptr<const PageList> generate(const PagesReceiver &progress = {});
    // Generates and sends the pages to the device of deviceType(): the printer (after its
    // dialog when showPrintDialog()), the PDF file textFileName() (no dialog), or for
    // "Screen" the attached devices.
    // Returns false when the user cancelled the print dialog. Raises core::Error for an
    // unknown device type and for output that failed.
    bool print();
    // Generates and sends the pages to the attached devices (a viewer's screen device),
    // which follow the generation page by page (Device::progress). When it fails they are
    // told (Device::abandon) and the failure passes on.
    void printToDevices();
    // Devices fed by printToDevices(); not owned, and they must detach before they go.
    void attachDevice(Device *device);
    void detachDevice(Device *device);

private:
    PageSetup m_pageSetup;
    QString m_documentName = QStringLiteral("Report");
    DocumentInfo m_documentInfo;
    bool m_allowPrintToFile = false;
    bool m_preventOrphans = false;
    QString m_defaultFileType = QStringLiteral("PDF");
    Pipeline *m_pipeline = nullptr;
    std::unique_ptr<Band> m_title;
    std::unique_ptr<Band> m_header;
    std::unique_ptr<Band> m_detail;
    std::unique_ptr<Band> m_summary;
    std::unique_ptr<Band> m_footer;
    std::vector<std::unique_ptr<Group>> m_groups;
    std::function<void(Report &)> m_beforePrint;
    QDateTime m_dateTime;
    int m_pagesInMemory = 48;
    bool m_generating = false;
    QString m_deviceType = QStringLiteral("Screen");
    bool m_showPrintDialog = true;
    QString m_textFileName;
    std::vector<Device *> m_devices;
};

} // namespace report
