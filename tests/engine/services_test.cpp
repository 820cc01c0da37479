// The process-wide registry of native services.
#include <nimbel/services.h>

#include <QObject>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Two unrelated types, so that a lookup can ask for the wrong one. Q_OBJECT in a source file needs
// the .moc include at the end.
class FirstService : public QObject {
    Q_OBJECT
};

class SecondService : public QObject {
    Q_OBJECT
};

} // namespace

TEST(ServiceRegistry, FindsWhatWasPublishedByNameAndType)
{
    auto& registry = nimbel::ServiceRegistry::instance();
    FirstService first;
    registry.publish(QStringLiteral("registry_test.first"), &first);

    EXPECT_EQ(registry.find(QStringLiteral("registry_test.first")), &first);
    EXPECT_EQ(registry.find<FirstService>(QStringLiteral("registry_test.first")), &first);
    // The name exists but the type does not match, so the typed lookup gives null instead of a
    // wrongly cast pointer.
    EXPECT_EQ(registry.find<SecondService>(QStringLiteral("registry_test.first")), nullptr);
    EXPECT_EQ(registry.find(QStringLiteral("registry_test.unknown")), nullptr);
    EXPECT_TRUE(registry.names().contains(QStringLiteral("registry_test.first")));
    // Publishing null withdraws the name. The registry outlives this test while first is on the
    // stack, so the entry is removed before the object goes.
    registry.publish(QStringLiteral("registry_test.first"), nullptr);
}

TEST(ServiceRegistry, ALaterPublicationReplacesAnEarlierOne)
{
    auto& registry = nimbel::ServiceRegistry::instance();
    FirstService first;
    SecondService second;
    registry.publish(QStringLiteral("registry_test.slot"), &first);
    // Replacing must not delete the earlier service, which is a local variable here.
    registry.publish(QStringLiteral("registry_test.slot"), &second);
    EXPECT_EQ(registry.find(QStringLiteral("registry_test.slot")), &second);
    registry.publish(QStringLiteral("registry_test.slot"), nullptr);
    EXPECT_EQ(registry.find(QStringLiteral("registry_test.slot")), nullptr);
}

TEST(ServiceRegistry, ADestroyedServiceIsNoLongerFoundOrListed)
{
    auto& registry = nimbel::ServiceRegistry::instance();
    // On the heap, so that it can be destroyed while still published.
    auto* service = new FirstService;
    registry.publish(QStringLiteral("registry_test.gone"), service);
    // Nothing withdraws the name first: the registry itself has to notice the deletion, both for
    // find() and for names().
    delete service;
    EXPECT_EQ(registry.find(QStringLiteral("registry_test.gone")), nullptr);
    EXPECT_FALSE(registry.names().contains(QStringLiteral("registry_test.gone")));
}

#include "services_test.moc"
