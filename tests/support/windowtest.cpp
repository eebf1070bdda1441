#include "windowtest.h"

#include "services/serviceaddress.h"

#include <QPointer>
#include <QTest>

const QString kTimedOut = QStringLiteral("Internet connection timed out, please check your internet connection.");
const QByteArray kProfile = "<memid>M42</memid><fname>Ann</fname><lname>Lee</lname><country>Chad</country>"
                            "<position>Editor</position><company>Acme &amp; Co</company><aboutus>We write.</aboutus>"
                            "<logo>logo.jpg</logo><website>http://acme.example</website><contactno>555-1</contactno>";

void settleExchange(WSExchange* exchange)
{
    QPointer<WSExchange> watched(exchange);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched || !watched->Busy(); }, 5000));
    settle();
}

void ServiceTest::SetUp()
{
    AppTest::SetUp();
    ASSERT_TRUE(server.start());
    setServiceBaseForTesting(server.baseUrl());
}
