#pragma once

#include <QPair>
#include <QString>

#include "mine/lubirthdaydateselection.h"
#include "mine/lusexchoosewidget.h"
#include "model/userdata.h"
#include "widgets/lunroundrectwidget.h"

class LuPersonalInfoItemWidget;

// The editable profile card: head picture, Chinese and English names, birthday and sex, with the
// birthday and sex pop-ups (children of the card's parent, so that they reach outside the card).
// It keeps a modified mark that the page asks before leaving.
class LuPersonalInfoRoundRectWidget : public LuNRoundRectWidget {
    Q_OBJECT

public:
    explicit LuPersonalInfoRoundRectWidget(QWidget* parent = nullptr);

    // Largest head picture file that is taken.
    static constexpr qint64 s_maxPictureBytes = 10 * 1024 * 1024;
    // What a birthday reads as before the first user record, and when the record has none.
    static constexpr const char* s_defaultBirthday = "2018.01.01";

    void setData(const UserData& data);
    // The names to save. A field holds at most 5 (Chinese) or 10 (English) characters and shows a
    // longer stored name cut; while the student has not changed what the field shows, the stored
    // name is given as it stands, so that saving another field never cuts it.
    QString chineseName() const;
    QString englishName() const;
    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    LuPersonalInfoItemWidget* headItem() const { return m_headItem; }
    LuPersonalInfoItemWidget* chineseNameItem() const { return m_nameCItem; }
    LuPersonalInfoItemWidget* englishNameItem() const { return m_nameEItem; }
    LuPersonalInfoItemWidget* birthdayItem() const { return m_dateItem; }
    LuPersonalInfoItemWidget* sexItem() const { return m_sexItem; }
    LuBirthdayDateSelection* birthdayPopup() const { return m_birthdayPopup; }
    LuSexChooseWidget* sexPopup() const { return m_sexPopup; }

    void closeBirthdayPopup();
    void closeSexPopup();
    void restoreBirthdayText();
    // Loads a picture file as the new head picture; false (and a notice) when it is not a regular
    // file of at most s_maxPictureBytes that loads as a picture.
    bool loadHeadPicture(const QString& path);

public slots:
    void slot_headItemClicked();
    void slot_nameCItemClicked();
    void slot_nameEItemClicked();
    void slot_dateItemClicked();
    void slot_sexItemClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void birthdayPartSelected(const QPair<LuPersonalInfoBirthdayDateSelectionNum, QString>& part);
    void sexSelected(LuSexEnum sex);
    void unlockName(LuPersonalInfoItemWidget* item);
    void placeChildren();
    // A name row's text from the record, and what the row then shows.
    struct FilledName {
        QString stored;
        QString shown;
    };
    static void fillName(LuPersonalInfoItemWidget* item, const QString& name, FilledName* filled);
    static QString nameToSave(const LuPersonalInfoItemWidget* item, const FilledName& filled);

    LuPersonalInfoItemWidget* m_headItem = nullptr;
    LuPersonalInfoItemWidget* m_nameCItem = nullptr;
    LuPersonalInfoItemWidget* m_nameEItem = nullptr;
    LuPersonalInfoItemWidget* m_dateItem = nullptr;
    LuPersonalInfoItemWidget* m_sexItem = nullptr;
    LuBirthdayDateSelection* m_birthdayPopup = nullptr;
    LuSexChooseWidget* m_sexPopup = nullptr;
    QString m_lastBirthdayText;
    FilledName m_filledCnName;
    FilledName m_filledEnName;
    bool m_modified = false;
};
