// The 借阅规则 panel driven through the real window: categories typed into
// its boxes and changed, removed and made the default with its buttons, the
// weekdays' boxes and the list of closed days, each with its questions and
// refusals, and another desk's change between the panel's read and a click.
#include "FormFixture.h"
#include "WindowClicks.h"
#include "common/Dates.h"
#include "db/Connection.h"
#include "rules/LendingRules.h"
#include "rules/RuleChanges.h"
#include "rules/RulesPanel.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

class RulesPanelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest runs init and cleanup around each test function, so every test starts from a new
    // fixture with its own stored rules, readers and recorded messages.
    void init() { m_f = std::make_unique<FormFixture>(); }
    void cleanup() { m_f.reset(); }

    void categoriesTypedIntoTheBoxes();
    void numberBoxesRefuseWhatIsOutOfRange();
    void removeAndMakeDefault();
    void weekdaysClosedWithTheirBoxes();
    void daysAndRangesOfTheList();

private:
    void open() { m_f->trigger(QStringLiteral("jieyueguize")); }
    DataGrid* categories() { return m_f->find<DataGrid>(QStringLiteral("categoryGrid")); }
    DataGrid* closedList() { return m_f->find<DataGrid>(QStringLiteral("closedDaysGrid")); }
    // Boxes are found by object name; the names passed in are plain Latin-1 literals.
    QLineEdit* box(const char* name) { return m_f->find<QLineEdit>(QString::fromLatin1(name)); }
    // A person's typing: a click into the box, all of it chosen, the text typed key by key.
    void typeInto(const char* name, const QString& text) {
        QLineEdit* edit = box(name);
        m_f->clickAt(edit);
        // Ctrl+A selects the box's whole text, so the typed keys replace it instead of being added
        // to what was already there.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // Typing nothing would leave the selection in place, so an empty value needs an explicit
        // Delete to clear the box.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        // The keys go to the form rather than to the box itself, so they reach the box that the
        // click above gave focus, as a person's typing would.
        typeByHand(&m_f->form(), text);
    }
    void typeCategory(const QString& name, const QString& loanDays, const QString& mostCopies,
                      const QString& mostRenewals, const QString& renewalDays) {
        // The boxes are filled in the order the grid shows its columns: name, loan days, most
        // copies, most renewals and renewal days.
        typeInto("categoryName", name);
        typeInto("loanDays", loanDays);
        typeInto("mostCopies", mostCopies);
        typeInto("mostRenewals", mostRenewals);
        typeInto("renewalDays", renewalDays);
    }
    void clickRow(DataGrid* grid, int row) {
        // Callers count rows from 1, as DataGrid::text and hasRow do, so row 1 becomes model row
        // 0. The click lands on the centre of that row's first cell.
        const QRect cell = grid->visualRect(grid->model()->index(row - 1, 0));
        clickOnWindow(grid->viewport(), cell.center());
    }
    // The row of the category grid that shows the name; 0 when none does.
    int rowOf(const QString& name) {
        // Rows are numbered from 1 and the loop stops at the first row that is missing, so 0 can
        // only mean that no row shows the name.
        for (int row = 1; categories()->hasRow(row); ++row)
            if (categories()->text(row, 0) == name)
                return row;
        return 0;
    }
    // Reads the category from the database, not from the grid. A name that is not stored gives a
    // default-constructed category, so a missing row shows up as failed comparisons.
    ReaderCategory stored(const QString& name) {
        for (const ReaderCategory& c : LendingRules::categories(m_f->db()))
            if (c.name == name)
                return c;
        return {};
    }
    // Stores the category through RuleChanges, as another part of the program would, and leaves
    // every field except name and loan days at its default. The new key is returned so that
    // readers can be pointed at it.
    qint64 addCategory(const QString& name, int loanDays) {
        ReaderCategory category;
        category.name = name;
        category.loanDays = loanDays;
        return RuleChanges(m_f->db()).addCategory(category).id;
    }
    // An open loan of a new copy to 10001, due on `due`.
    void lend(const QString& barcode, const QString& due) {
        const qint64 copy = m_f->addBook(barcode, QStringLiteral("《书》"));
        m_f->exec(
            QStringLiteral("UPDATE 图书目录 SET 阅览证 = '10001', 出借时间 = '2026-12-20', 应还日期 = ? "
                           "WHERE ID = ?"),
            {due, copy});
        m_f->exec(QStringLiteral("INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 应还日期) VALUES "
                                 "('10001', ?, ?, '2026-12-20', ?)"),
                  {copy, barcode, due});
    }
    QString dueOf(const QString& barcode) {
        // Assumes each barcode has only one loan record, which lend ensures within a test.
        return m_f->scalar(QStringLiteral("SELECT 应还日期 FROM 借阅记录 WHERE 条形码 = ?"), {barcode})
            .toString();
    }

    std::unique_ptr<FormFixture> m_f;
};

void RulesPanelTest::categoriesTypedIntoTheBoxes() {
    FormFixture& f = *m_f;
    open();
    QVERIFY(f.form().rulesPanel()->isVisible());
    QCOMPARE(categories()->headings(),
             (QStringList{"名称", "借期", "最多册数", "最多续借", "续借天数", "超期停借", "默认", "读者数"}));
    // A new database holds only the default category, whose unset limit on copies shows as 不限 and
    // whose 默认 column is filled.
    QCOMPARE(categories()->rowCountAll(), 1);
    QCOMPARE(categories()->text(1, 0), QStringLiteral("普通读者"));
    QCOMPARE(categories()->text(1, 2), QStringLiteral("不限"));
    QCOMPARE(categories()->text(1, 6), QStringLiteral("默认"));

    typeCategory(QStringLiteral("学生"), QStringLiteral("14"), QStringLiteral("5"), QStringLiteral("1"),
                 QStringLiteral("7"));
    // The box starts unchecked, so one click sets it.
    f.clickAt(f.find<QCheckBox>(QStringLiteral("overdueBars")));
    f.click(QStringLiteral("addCategory"));
    QVERIFY(f.messages.shown.isEmpty());
    const ReaderCategory pupils = stored(QStringLiteral("学生"));
    QCOMPARE(pupils.loanDays, 14);
    QCOMPARE(pupils.mostCopies, std::optional<int>(5));
    QCOMPARE(pupils.mostRenewals, 1);
    QCOMPARE(pupils.renewalDays, 7);
    QVERIFY(pupils.overdueBars);
    QCOMPARE(categories()->rowCountAll(), 2);
    QCOMPARE(categories()->currentRow(), rowOf(QStringLiteral("学生"))); // the new one chosen

    // A click on the default one shows it in the boxes; 修改 stores what they hold then.
    clickRow(categories(), rowOf(QStringLiteral("普通读者")));
    QCOMPARE(box("categoryName")->text(), QStringLiteral("普通读者"));
    QCOMPARE(box("loanDays")->text(), QStringLiteral("30"));
    // An unset limit on copies comes back as an empty box, while the grid shows 不限 for it.
    QCOMPARE(box("mostCopies")->text(), QString());
    QVERIFY(!f.find<QCheckBox>(QStringLiteral("overdueBars"))->isChecked());
    typeInto("categoryName", QStringLiteral("教师"));
    typeInto("loanDays", QStringLiteral("60"));
    f.click(QStringLiteral("changeCategory"));
    QVERIFY(f.messages.shown.isEmpty());
    const ReaderCategory teachers = stored(QStringLiteral("教师"));
    QCOMPARE(teachers.loanDays, 60);
    // A rename through 修改 keeps the default flag with the row rather than with the name.
    QVERIFY(teachers.isDefault);
    QVERIFY(!stored(QStringLiteral("学生")).isDefault);
    QCOMPARE(categories()->text(rowOf(QStringLiteral("教师")), 1), QStringLiteral("60"));

    // The name of another category is refused, and so is an empty one.
    typeInto("categoryName", QStringLiteral("学生"));
    // Both 修改 and 新增 refuse a name that another category holds, and an empty name is refused
    // before anything is stored; the three refusals arrive in that order.
    f.click(QStringLiteral("changeCategory"));
    f.click(QStringLiteral("addCategory"));
    typeInto("categoryName", QString());
    f.click(QStringLiteral("addCategory"));
    QCOMPARE(f.messages.shown,
             (QStringList{"读者类别“学生”已经有了，请换一个名称。", "读者类别“学生”已经有了，请换一个名称。",
                          "请填写读者类别的名称。"}));
    QCOMPARE(LendingRules::categories(f.db()).size(), 2);
}

// A number box takes only its range: 3651 is refused, not cut to 365, and a
// scanner's code never reaches the box.
void RulesPanelTest::numberBoxesRefuseWhatIsOutOfRange() {
    FormFixture& f = *m_f;
    open();
    clickRow(categories(), 1);
    const qint64 version = LendingRules::version(f.db());
    // 3651 lies outside 1–3650, so the panel refuses it and stores nothing. The next entry is
    // refused because it is not a number at all.
    typeInto("loanDays", QStringLiteral("3651"));
    f.click(QStringLiteral("changeCategory"));
    typeInto("loanDays", QStringLiteral("30"));
    typeInto("mostRenewals", QStringLiteral("二"));
    f.click(QStringLiteral("changeCategory"));
    QCOMPARE(f.messages.shown, (QStringList{"借期“3651”无效：请填写 1 到 3650 之间的整数。",
                                            "最多续借“二”无效：请填写 0 到 99 之间的整数。"}));
    typeInto("mostRenewals", QStringLiteral("2"));

    m_f->clickAt(box("loanDays"));
    // The scanned digits and their Enter are kept out of the box. The unchanged message count and
    // stored version show that the Enter did not run 修改.
    scanOnWindow(&f.form(), QStringLiteral("9787111213826"));
    QCOMPARE(box("loanDays")->text(), QStringLiteral("30"));
    auto* notice = f.form().findChild<QLabel*>(QStringLiteral("scanNotice"));
    QVERIFY(notice && notice->isVisible());
    QVERIFY(notice->text().startsWith(QStringLiteral("扫描的“9787111213826”没有收下：")));
    QCOMPARE(f.messages.shown.size(), 2); // Enter of the scan ran nothing
    QCOMPARE(LendingRules::version(f.db()), version);
    QCOMPARE(LendingRules::defaultCategory(f.db()).loanDays, 30);
}

void RulesPanelTest::removeAndMakeDefault() {
    FormFixture& f = *m_f;
    const qint64 teachers = addCategory(QStringLiteral("教师"), 60);
    addCategory(QStringLiteral("学生"), 14);
    for (const char* card : {"10001", "10002"})
        f.addReader(QString::fromLatin1(card), QStringLiteral("甲"));
    f.exec(QStringLiteral("UPDATE 用户数据 SET 类别ID = ?"), {teachers});
    // Added after the UPDATE, this reader has no category, so the default's 读者数 counts it: 2 for
    // 教师 and 1 for 普通读者.
    f.addReader(QStringLiteral("10003"), QStringLiteral("乙")); // follows the default one
    open();
    QCOMPARE(categories()->text(rowOf(QStringLiteral("教师")), 7), QStringLiteral("2"));
    QCOMPARE(categories()->text(rowOf(QStringLiteral("普通读者")), 7), QStringLiteral("1"));

    // Nothing is selected yet. Each of the three refusals comes without a question, so `asked`
    // stays empty.
    f.click(QStringLiteral("removeCategory"));
    clickRow(categories(), rowOf(QStringLiteral("教师")));
    f.click(QStringLiteral("removeCategory"));
    clickRow(categories(), rowOf(QStringLiteral("普通读者")));
    f.click(QStringLiteral("removeCategory"));
    QCOMPARE(f.messages.shown,
             (QStringList{"请先在读者类别表中点选一个类别！",
                          "读者类别“教师”还有 2 位读者，不能删除：请先把这些读者改到别的类别。",
                          "读者类别“普通读者”是默认类别，不能删除：请先把另一个类别设为默认。"}));
    QVERIFY(f.messages.asked.isEmpty());
    QCOMPARE(LendingRules::categories(f.db()).size(), 3);

    // 设为默认 says how many readers follow the new default; No changes nothing.
    f.messages.clear();
    clickRow(categories(), rowOf(QStringLiteral("学生")));
    // The answer is No, so the question is shown and the default stays where it was. The count of
    // 1 in the question is reader 10003, the only one without a category.
    f.messages.answers = {false};
    f.click(QStringLiteral("makeDefault"));
    const QString question = QStringLiteral("设为默认后，没有指定类别的 1 位读者将按读者类别“学生”的规则借阅"
                                            "（已借出的书应还日期不变）。确定吗？（是/否）");
    QCOMPARE(f.messages.asked, QStringList{question});
    QCOMPARE(LendingRules::defaultCategory(f.db()).name, QStringLiteral("普通读者"));
    f.messages.answers = {true};
    f.click(QStringLiteral("makeDefault"));
    QCOMPARE(LendingRules::defaultCategory(f.db()).name, QStringLiteral("学生"));
    QCOMPARE(categories()->text(rowOf(QStringLiteral("学生")), 6), QStringLiteral("默认"));
    QCOMPARE(categories()->text(rowOf(QStringLiteral("普通读者")), 6), QString());

    // The old default, held by nobody now, goes after its question.
    f.messages.clear();
    clickRow(categories(), rowOf(QStringLiteral("普通读者")));
    f.messages.answers = {true};
    f.click(QStringLiteral("removeCategory"));
    QCOMPARE(f.messages.asked, QStringList{QStringLiteral("确定删除读者类别“普通读者”吗？（是/否）")});
    // The question to remove is asked with No as its preselected answer.
    QCOMPARE(f.messages.defaults, QList{MessageService::Answer::No});
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(rowOf(QStringLiteral("普通读者")), 0);
    QCOMPARE(LendingRules::categories(f.db()).size(), 2);

    // Another desk changes 教师 after this panel read it: 修改 is refused and the list read anew.
    f.messages.clear();
    clickRow(categories(), rowOf(QStringLiteral("教师")));
    {
        // A second connection stands in for another desk. It changes 教师 from what this panel read
        // (`shown`) to 90 days, so the panel's later 修改 no longer matches the stored row.
        QSqlDatabase other = f.scratch().open(QStringLiteral("other-desk"));
        ReaderCategory changed = stored(QStringLiteral("教师"));
        const ReaderCategory shown = changed;
        changed.loanDays = 90;
        QVERIFY(RuleChanges(other).changeCategory(shown, changed).done());
        other.close();
    }
    // The connection is released after the block has closed and dropped its handle.
    Connection(QStringLiteral("other-desk")).release();
    typeInto("loanDays", QStringLiteral("45"));
    f.click(QStringLiteral("changeCategory"));
    QCOMPARE(f.messages.shown, QStringList{QStringLiteral(
                                   "读者类别“教师”已被另一台服务台修改或删除，列表已刷新，请重新选择。")});
    QCOMPARE(stored(QStringLiteral("教师")).loanDays, 90);
    QCOMPARE(categories()->text(rowOf(QStringLiteral("教师")), 1), QStringLiteral("90"));
    // After the refusal the list is read again with no row chosen, so the next click has to pick
    // from fresh data.
    QCOMPARE(categories()->currentRow(), 0);
}

// 2027-01-03 is a Sunday.
void RulesPanelTest::weekdaysClosedWithTheirBoxes() {
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("张三"));
    // B-1 is due on the Sunday and B-2 on the following Tuesday, so each weekday box finds exactly
    // one loan due on it.
    lend(QStringLiteral("B-1"), QStringLiteral("2027-01-03"));
    lend(QStringLiteral("B-2"), QStringLiteral("2027-01-05"));
    open();
    auto* sunday = f.find<QCheckBox>(QStringLiteral("closedSunday"));
    QVERIFY(!sunday->isChecked());

    // No: nothing closed, nothing moved, the box as stored.
    f.messages.answers = {false};
    f.clickAt(sunday);
    const QString question = QStringLiteral("“每周日”设为闭馆日后，有 1 笔未还的借阅应还日期落在其中，"
                                            "将顺延到下一个开馆日。确定新增吗？（是/否）");
    QCOMPARE(f.messages.asked, QStringList{question});
    QVERIFY(!sunday->isChecked());
    QVERIFY(LendingRules::closedDays(f.db()).isEmpty());
    QCOMPARE(dueOf(QStringLiteral("B-1")), QStringLiteral("2027-01-03"));

    f.messages.clear();
    f.messages.answers = {true};
    f.clickAt(sunday);
    QCOMPARE(f.messages.asked, QStringList{question});
    QVERIFY(sunday->isChecked());
    // The Sunday due date moves to the next open day, Monday 2027-01-04, in both the loan record
    // and the catalogue, while B-2 on Tuesday is left alone.
    QCOMPARE(dueOf(QStringLiteral("B-1")), QStringLiteral("2027-01-04"));
    QCOMPARE(m_f->scalar(QStringLiteral("SELECT 应还日期 FROM 图书目录 WHERE 条形码 = 'B-1'")).toString(),
             QStringLiteral("2027-01-04"));
    QCOMPARE(dueOf(QStringLiteral("B-2")), QStringLiteral("2027-01-05"));

    // Tuesdays: B-2 is due on one, and the question answered No leaves them open;
    // Saturdays: no loan is due on one, so no question.
    f.messages.clear();
    // After clear, no answer is queued, and the question counts as answered No, so Tuesday stays
    // open.
    f.clickAt(f.find<QCheckBox>(QStringLiteral("closedTuesday")));
    QCOMPARE(f.messages.asked.size(), 1);
    QVERIFY(!f.find<QCheckBox>(QStringLiteral("closedTuesday"))->isChecked());
    f.messages.clear();
    f.messages.answers = {true};
    f.clickAt(f.find<QCheckBox>(QStringLiteral("closedSaturday")));
    QVERIFY(f.messages.asked.isEmpty());
    QVERIFY(f.find<QCheckBox>(QStringLiteral("closedSaturday"))->isChecked());

    // Sundays open again: the removal moves nothing back.
    f.messages.clear();
    f.messages.answers = {true};
    f.clickAt(sunday);
    QCOMPARE(f.messages.asked,
             QStringList{QStringLiteral("确定删除闭馆日“每周日”吗？已顺延的应还日期不会改回。（是/否）")});
    QVERIFY(!sunday->isChecked());
    // The one closed day left is Saturday.
    QCOMPARE(LendingRules::closedDays(f.db()).days().size(), 1);
    QCOMPARE(dueOf(QStringLiteral("B-1")), QStringLiteral("2027-01-04"));
}

void RulesPanelTest::daysAndRangesOfTheList() {
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("张三"));
    lend(QStringLiteral("B-1"), QStringLiteral("2027-01-21"));
    open();
    auto* from = f.find<QDateEdit>(QStringLiteral("closedFrom"));
    auto* to = f.find<QDateEdit>(QStringLiteral("closedTo"));
    QCOMPARE(from->date(), Dates::today());
    QCOMPARE(to->date(), Dates::today());

    f.click(QStringLiteral("removeClosedDays"));
    from->setDate(QDate(2027, 2, 1));
    // Moving the first day past the last pulls the last day along. Setting the last day earlier
    // afterwards is what lets the refusal of a reversed range be reached.
    QCOMPARE(to->date(), QDate(2027, 2, 1)); // the last day follows the first
    to->setDate(QDate(2027, 1, 31));
    f.click(QStringLiteral("addClosedDays"));
    QCOMPARE(f.messages.shown, (QStringList{"请先在闭馆日列表中点选要删除的一行！",
                                            "闭馆日的起始日 2027-2-1 晚于终止日 2027-1-31，请重新选择。"}));
    QVERIFY(LendingRules::closedDays(f.db()).isEmpty());

    // The winter holidays: B-1 moves past them.
    f.messages.clear();
    from->setDate(QDate(2027, 1, 20));
    to->setDate(QDate(2027, 2, 25));
    f.messages.answers = {true};
    f.click(QStringLiteral("addClosedDays"));
    QCOMPARE(f.messages.asked, QStringList{QStringLiteral(
                                   "“2027-1-20 至 2027-2-25”设为闭馆日后，有 1 笔未还的借阅应还日期落在其中，"
                                   "将顺延到下一个开馆日。确定新增吗？（是/否）")});
    // B-1, due 2027-01-21, falls inside the range and moves to 2027-02-26, the first day after it.
    QCOMPARE(dueOf(QStringLiteral("B-1")), QStringLiteral("2027-02-26"));
    // A snow day, earlier, is listed first.
    from->setDate(QDate(2027, 1, 6));
    to->setDate(QDate(2027, 1, 6));
    // No open loan is now due on 2027-01-06 (B-1 is due 2027-02-26), so the day is added without a
    // question.
    f.click(QStringLiteral("addClosedDays"));
    QCOMPARE(closedList()->rowCountAll(), 2);
    QCOMPARE(closedList()->headings(), (QStringList{"起始日", "终止日", "天数"}));
    QCOMPARE((QStringList{closedList()->text(1, 0), closedList()->text(1, 1), closedList()->text(1, 2)}),
             (QStringList{"2027-1-6", "2027-1-6", "1"}));
    QCOMPARE((QStringList{closedList()->text(2, 0), closedList()->text(2, 1), closedList()->text(2, 2)}),
             (QStringList{"2027-1-20", "2027-2-25", "37"}));
    // The same days again are refused.
    f.click(QStringLiteral("addClosedDays"));
    QCOMPARE(f.messages.shown, QStringList{QStringLiteral("“2027-1-6”已经是闭馆日，无需新增。")});

    // A click on a row shows its days; another desk removes it meanwhile.
    f.messages.clear();
    clickRow(closedList(), 2);
    QCOMPARE(from->date(), QDate(2027, 1, 20));
    QCOMPARE(to->date(), QDate(2027, 2, 25));
    {
        QSqlDatabase other = f.scratch().open(QStringLiteral("other-desk"));
        RuleChanges otherDesk(other);
        const ClosedDays closed = LendingRules::closedDays(other);
        // The other desk removes the range by its stored row, which it finds by start date.
        for (const ClosedDays::Day& day : closed.days())
            if (day.from == QDate(2027, 1, 20))
                QVERIFY(otherDesk.removeClosedDay(day).done());
        other.close();
    }
    Connection(QStringLiteral("other-desk")).release();
    f.messages.answers = {true};
    // The row this panel chose is gone, so the removal is refused and the list is read again,
    // leaving only the snow day.
    f.click(QStringLiteral("removeClosedDays"));
    QCOMPARE(f.messages.shown,
             QStringList{QStringLiteral("闭馆日“2027-1-20 至 2027-2-25”已被另一台服务台修改或删除，"
                                        "列表已刷新，请重新选择。")});
    QCOMPARE(closedList()->rowCountAll(), 1);

    // The snow day removed after its question; B-1 stays where it was moved.
    f.messages.clear();
    clickRow(closedList(), 1);
    f.messages.answers = {true};
    f.click(QStringLiteral("removeClosedDays"));
    QCOMPARE(f.messages.asked,
             QStringList{QStringLiteral("确定删除闭馆日“2027-1-6”吗？已顺延的应还日期不会改回。（是/否）")});
    QCOMPARE(closedList()->rowCountAll(), 0);
    QVERIFY(LendingRules::closedDays(f.db()).isEmpty());
    // Removing closed days never moves due dates back, so B-1 keeps the date it was moved to.
    QCOMPARE(dueOf(QStringLiteral("B-1")), QStringLiteral("2027-02-26"));
}

QTEST_MAIN(RulesPanelTest)
#include "tst_rulespanel.moc"
