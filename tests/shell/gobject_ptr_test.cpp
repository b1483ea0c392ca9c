/*
 * Follows the reference count of real GObjects while a GObjectPtr is constructed, moved, copied,
 * reset and destroyed. A weak reference sets a flag when the object goes away, so release can be
 * checked without touching freed memory.
 */
#include "shell/gobject_ptr.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace velmoria {
namespace {

// A new object of the type that reports when it is finalized.
struct Tracked {
  // The weak reference stores the address of finalized, so a Tracked must stay in place and
  // outlive its object. It never drops the initial reference itself; a GObjectPtr has to take that
  // over.
  explicit Tracked(GType type = G_TYPE_OBJECT)
      : object(static_cast<GObject*>(g_object_new(type, nullptr))) {
    g_object_weak_ref(
        object, [](gpointer data, GObject*) { *static_cast<bool*>(data) = true; }, &finalized);
  }
  // Valid only while finalized is false.
  guint references() const { return object->ref_count; }

  GObject* object;
  bool finalized = false;
};

TEST(GObjectPtr, MovesHandTheReferenceOverWithoutTakingAnother) {
  Tracked first;
  Tracked second;
  {
    GObjectPtr<GObject> source(first.object);
    GObjectPtr<GObject> moved(std::move(source));
    EXPECT_FALSE(source);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved.get(), first.object);
    EXPECT_EQ(first.references(), 1u);

    GObjectPtr<GObject> target(second.object);
    target = std::move(moved);
    EXPECT_TRUE(second.finalized) << "the object the target held is released";
    EXPECT_FALSE(moved);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(target.get(), first.object);
    EXPECT_EQ(first.references(), 1u);

    // Copying does add a reference, which keeps the object alive after target is reset.
    const GObjectPtr<GObject> copy(target);
    EXPECT_EQ(first.references(), 2u);
    target.reset();
    EXPECT_FALSE(first.finalized);
  }
  EXPECT_TRUE(first.finalized);
}

TEST(GObjectPtr, SinksAFloatingReference) {
  Tracked floating(G_TYPE_INITIALLY_UNOWNED);
  {
    const GObjectPtr<GObject> owner(floating.object);
    EXPECT_FALSE(g_object_is_floating(floating.object));
    // The floating reference becomes the owned one, so the count stays at 1.
    EXPECT_EQ(floating.references(), 1u);
  }
  EXPECT_TRUE(floating.finalized);
}

}  // namespace
}  // namespace velmoria
