// SPDX-License-Identifier: MIT
#include "ui/widgets/keypreview.h"
#include "ui/widgets/popupmenu.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionMenuItem>
#include <QTest>

namespace {

// form > panel > inner > edit, with the edit's own sibling outside the panel.
struct Form
{
    QWidget form;
    QWidget *panel = new QWidget(&form);
    QWidget *inner = new QWidget(panel);
    QLineEdit *edit = new QLineEdit(inner);
    QLineEdit *outside = new QLineEdit(&form);
    ui::PopupMenu *formMenu = new ui::PopupMenu(&form);
    QAction *close = formMenu->addAction(QStringLiteral("&Sair"));
    QAction *find = formMenu->addAction(QStringLiteral("Localizar"));

    Form()
    {
        panel->setGeometry(0, 0, 200, 50);
        outside->setGeometry(0, 60, 100, 20);
        close->setShortcut(QKeySequence(Qt::Key_Escape));
        find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
        form.resize(220, 100);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }
};

// A menu whose items can be asked what they show.
class ShownMenu : public ui::PopupMenu
{
public:
    using ui::PopupMenu::PopupMenu;
    QString shown(const QAction *action) const
    {
        QStyleOptionMenuItem option;
        initStyleOption(&option, action);
        return option.text;
    }
};

} // namespace

class tst_PopupMenu : public QObject
{
    Q_OBJECT

private slots:
    void shortcutsWorkAnywhereInTheOwner_data();
    void shortcutsWorkAnywhereInTheOwner();
    void nearestMenuWins();
    void disabledItemLetsTheKeyThrough();
    void keyPreviewSeesTypedCharactersFirst();
    void itemsShowTheirKeysAsKeyboardsNameThem_data();
    void itemsShowTheirKeysAsKeyboardsNameThem();
};

void tst_PopupMenu::shortcutsWorkAnywhereInTheOwner_data()
{
    QTest::addColumn<bool>("inPanel");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("finds");
    QTest::newRow("Esc in a nested edit") << true << QKeyCombination(Qt::Key_Escape) << true << false;
    QTest::newRow("Esc in a direct child") << false << QKeyCombination(Qt::Key_Escape) << true << false;
    QTest::newRow("Ctrl+L in a nested edit")
        << true << QKeyCombination(Qt::CTRL | Qt::Key_L) << false << true;
    QTest::newRow("a plain key is typed") << true << QKeyCombination(Qt::Key_L) << false << false;
}

void tst_PopupMenu::shortcutsWorkAnywhereInTheOwner()
{
    QFETCH(bool, inPanel);
    QFETCH(QKeyCombination, key);
    QFETCH(bool, closes);
    QFETCH(bool, finds);
    Form f;
    QSignalSpy closed(f.close, &QAction::triggered);
    QSignalSpy found(f.find, &QAction::triggered);
    QLineEdit *target = inPanel ? f.edit : f.outside;
    target->setFocus();
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
    QCOMPARE(closed.size(), closes ? 1 : 0);
    QCOMPARE(found.size(), finds ? 1 : 0);
    QCOMPARE(target->text().isEmpty(), closes || finds);
}

void tst_PopupMenu::nearestMenuWins()
{
    Form f;
    auto *panelMenu = new ui::PopupMenu(f.panel);
    QAction *cancel = panelMenu->addAction(QStringLiteral("Cancelar"));
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    QSignalSpy cancelled(cancel, &QAction::triggered);
    QSignalSpy closed(f.close, &QAction::triggered);
    f.edit->setFocus();
    QTest::keyClick(f.edit, Qt::Key_Escape);
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(closed.size(), 0);
    f.outside->setFocus();
    QTest::keyClick(f.outside, Qt::Key_Escape);
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(closed.size(), 1);
}

void tst_PopupMenu::disabledItemLetsTheKeyThrough()
{
    Form f;
    f.close->setEnabled(false);
    QSignalSpy closed(f.close, &QAction::triggered);
    f.edit->setFocus();
    QTest::keyClick(f.edit, Qt::Key_Escape);
    QCOMPARE(closed.size(), 0);
}

void tst_PopupMenu::keyPreviewSeesTypedCharactersFirst()
{
    Form f;
    QString seen;
    new ui::KeyPreview(&f.form, [&](QWidget *focused, QChar &key) {
        QCOMPARE(focused, f.edit);
        seen += key;
        if (key == QLatin1Char('x'))
            key = QChar();
    });
    f.edit->setFocus();
    QTest::keyClicks(f.edit, QStringLiteral("axb"));
    QTest::keyClick(f.edit, Qt::Key_Left); // types nothing: not previewed
    QCOMPARE(seen, QStringLiteral("axb"));
    QCOMPARE(f.edit->text(), QStringLiteral("ab"));
}

void tst_PopupMenu::itemsShowTheirKeysAsKeyboardsNameThem_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("separator");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Enter") << "Fechar" << QKeySequence(Qt::Key_Return) << false << "Fechar\tEnter";
    QTest::newRow("keypad Enter") << "OK" << QKeySequence(Qt::Key_Enter) << false << "OK\tEnter";
    QTest::newRow("Esc") << "Sair" << QKeySequence(Qt::Key_Escape) << false << "Sair\tEsc";
    QTest::newRow("Ctrl+P") << "Imprime" << QKeySequence(Qt::CTRL | Qt::Key_P) << false << "Imprime\tCtrl+P";
    QTest::newRow("F3") << "&Localizar" << QKeySequence(Qt::Key_F3) << false << "&Localizar\tF3";
    QTest::newRow("no short-cut") << "Copiar" << QKeySequence() << false << "Copiar";
    QTest::newRow("separator marked with a dash") << "-" << QKeySequence() << true << "";
}

void tst_PopupMenu::itemsShowTheirKeysAsKeyboardsNameThem()
{
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, separator);
    QFETCH(QString, shown);
    QWidget owner;
    ShownMenu menu(&owner);
    QAction *item = menu.addAction(caption);
    item->setShortcut(shortcut);
    item->setSeparator(separator);
    item->setShortcutVisibleInContextMenu(true);
    QCOMPARE(menu.shown(item), shown);
}

QTEST_MAIN(tst_PopupMenu)
#include "tst_popupmenu.moc"
