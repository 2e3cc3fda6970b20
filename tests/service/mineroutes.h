#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <memory>

namespace lutest {

class LocalService;

// The personal centre of the local service, over the student and homework routes: the sample
// student with a head picture (also at the address that the sign-in and refresh answers give),
// awards and an MVP count whose profile can be saved (what a PUT of
// "/qm-common/user/<id>" stores, the user record answers from then on); three class records with
// covers, one with markup in its names and a teacher's name too long to show whole; the second
// lesson's homework done, with its work audio; lesson details with a preview video; and the H5
// purchase and agreement pages of `serverPurchase` ("/pay/webpay", "/pay/customerrules"). The
// purchase page shows the lesson hours of the student of its query and can report "signed in
// elsewhere" (code 102) to the client as the service's pages do; once laid out it posts a point of
// that button's yellow (#ffc93c), off its caption, in the page ({"elsewhere": {"x", "y"}}) to
// s_laidOutPath.
class MineRoutes {
public:
    static constexpr const char* s_mediaPath = "/mine-media";
    static constexpr int s_thirdRecordId = 2003;
    static constexpr int s_awardCount = 36;
    static constexpr int s_mvpCount = 4;
    static constexpr const char* s_laidOutPath = "/pay/laidout";
    // The second record's homework: done, with this score and a work audio.
    static constexpr double s_doneHomeworkScore = 3.5;

    // Adds the routes; the service must outlive them. Install after StudentRoutes and HomeworkRoutes.
    explicit MineRoutes(LocalService& service, const QString& mediaDir = defaultMediaDir());

    static QString defaultMediaDir();
    static QJsonArray sampleClassRecords(const QString& baseUrl);
    // The purchase page's HTML for a student id and token as the query gave them.
    static QByteArray purchasePage(const QString& stuId, bool tokenKnown);
    static QByteArray agreementPage();

    // The profile saved so far (members of the PUT bodies); empty before the first save.
    QJsonObject savedProfile() const;
    void reset();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace lutest
