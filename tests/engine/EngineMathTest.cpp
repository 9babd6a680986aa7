/*
 * Checks the engine's vectors, transforms and matrices against small cases worked out by hand.
 * Vectors are rows multiplied from the left, so the translation sits in row 3 and a product
 * applies its first operand first. Results that go through the sine and root tables are compared
 * with a tolerance, plain arithmetic exactly. Several cases also pin down whether a result may
 * share storage with an operand, which differs between CMTransform and CMMatrix.
 */
#include "engine/maths/Matrix.h"
#include "engine/maths/Transform.h"
#include "engine/maths/Vector2.h"
#include "engine/maths/Vector3.h"
#include "engine/maths/Vector4.h"
#include "support/Fatal.h"

#include <gtest/gtest.h>

namespace {

constexpr float kQuarterTurn = 1.5707964f;
constexpr float kTableError = 2e-3f;  // the precision of the kernel's sine and root tables

// A tolerance of 0 asks for exact equality, for results that use no table.
void ExpectNear(const CMVector3& v, float x, float y, float z, float tolerance = kTableError) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

TEST(EngineVectors, TwoDimensionalRotationAndLength) {
  CMVector2 v(1.0f, 0.0f);
  v.Rotate(kQuarterTurn);  // from +x towards +y
  EXPECT_NEAR(v.x, 0.0f, kTableError);
  EXPECT_NEAR(v.y, 1.0f, kTableError);
  CMVector2 w(3.0f, 4.0f);
  // Normalize returns the length from before the division. The allowed error grows with the
  // length, so it is 5 times the table's.
  EXPECT_NEAR(w.Normalize(), 5.0f, 5 * kTableError);
  EXPECT_NEAR(w.x, 0.6f, kTableError);
  CMVector2 zero;
  // A zero vector gives length 0 and is left as it was, with no division by zero.
  EXPECT_EQ(zero.Normalize(), 0.0f);
  EXPECT_EQ(zero.x, 0.0f);
}

TEST(EngineVectors, ArithmeticAndTheCrossProduct) {
  CMVector3 a(1.0f, 2.0f, 3.0f);
  CMVector3 b(4.0f, 5.0f, 6.0f);
  CMVector3 out;
  EXPECT_EQ(CMVector3::Add(a, b, out), &out);
  ExpectNear(out, 5.0f, 7.0f, 9.0f, 0.0f);
  CMVector3::Subtract(a, b, out);
  ExpectNear(out, -3.0f, -3.0f, -3.0f, 0.0f);
  CMVector3::Scale(a, out, 2.0f);
  ExpectNear(out, 2.0f, 4.0f, 6.0f, 0.0f);
  // The result is the middle argument, between the two operands: x cross y gives z.
  CMVector3::Cross(CMVector3(1, 0, 0), out, CMVector3(0, 1, 0));
  ExpectNear(out, 0.0f, 0.0f, 1.0f, 0.0f);
  // The result may be one of the operands.
  CMVector3 c = a;
  CMVector3::Cross(c, c, b);
  // The expected value (-3, 6, -3) uses the original a, so it fails if a component is overwritten
  // before the others have been computed from it.
  ExpectNear(c, 2 * 6 - 3 * 5, 3 * 4 - 1 * 6, 1 * 5 - 2 * 4, 0.0f);
  c = a;
  c += b;
  c -= a;
  c *= 0.5f;
  ExpectNear(c, 2.0f, 2.5f, 3.0f, 0.0f);
}

TEST(EngineVectors, NormalizeLeavesAZeroVectorAlone) {
  CMVector3 zero;
  EXPECT_EQ(zero.Normalize(), 0.0f);
  ExpectNear(zero, 0.0f, 0.0f, 0.0f, 0.0f);
  CMVector3 v(0.0f, 3.0f, 4.0f);
  EXPECT_NEAR(v.Length(), 5.0f, 5 * kTableError);
  v.Normalize();
  ExpectNear(v, 0.0f, 0.6f, 0.8f);
}

TEST(EngineTransforms, PointsTakeTheTranslationAndNormalsDoNot) {
  CMTransform t;
  // A quarter turn about z (rows for row vectors) and a translation.
  t.m[0][0] = 0.0f;
  t.m[0][1] = 1.0f;
  t.m[1][0] = -1.0f;
  t.m[1][1] = 0.0f;
  t.m[3][0] = 10.0f;
  t.m[3][1] = 20.0f;
  t.m[3][2] = 30.0f;
  CMVector3 p(1.0f, 0.0f, 2.0f);
  p.TransformCoord(t);
  // Row 0 plus twice row 2 turns (1, 0, 2) into (0, 1, 2); adding the translation gives (10, 21,
  // 32).
  ExpectNear(p, 10.0f, 21.0f, 32.0f, 0.0f);
  CMVector3 n(1.0f, 0.0f, 2.0f);
  n.TransformNormal(t);
  ExpectNear(n, 0.0f, 1.0f, 2.0f, 0.0f);

  CMTransform u;
  u.m[3][0] = 1.0f;  // a move along x after t
  CMTransform product;
  // The result comes first, then the operands in the order they apply. The move of 1 along x
  // follows the turn, so x is 10 + 1 = 11; the other order would give (10, 22, 32).
  CMTransform::Product(product, t, u);
  CMVector3 q(1.0f, 0.0f, 2.0f);
  q.TransformCoord(product);
  ExpectNear(q, 11.0f, 21.0f, 32.0f, 0.0f);
  // In place, and with the result aliasing an operand, the product is the same.
  CMTransform inPlace;
  inPlace.Copy(t);
  inPlace.Multiply(u);
  // Overwrites t, so it has to come after t was copied for the in-place product.
  CMTransform::Product(t, t, u);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(inPlace.m[r][c], product.m[r][c]);
      EXPECT_EQ(t.m[r][c], product.m[r][c]);
    }
  }
}

TEST(EngineMatrices, MultiplyIsRowTimesColumnAndRefusesAliasing) {
  CMMatrix b;
  CMMatrix c;
  b.m[3][0] = 2.0f;  // translate x by 2
  c.m[0][0] = 3.0f;  // then scale x by 3
  CMMatrix r;
  r.Multiply(b, c);
  EXPECT_EQ(r.m[0][0], 3.0f);
  // The translation of 2 is scaled by the later 3; with the operands swapped it would stay 2.
  EXPECT_EQ(r.m[3][0], 6.0f);
  CMVector4 v(1.0f, 0.0f, 0.0f, 1.0f);
  v.TransformProject(r);
  EXPECT_EQ(v.x, 9.0f);
  // Unlike CMTransform::Product, this refuses a result that is also an operand, and the text is
  // the condition that fails.
  EXPECT_FATAL(r.Multiply(r, c), "&b != this");
  EXPECT_FATAL(r.Multiply(b, r), "&c != this");
}

TEST(EngineMatrices, ProjectionDividesByTheNewW) {
  CMMatrix m;
  m.m[2][3] = 1.0f;  // w' = z + w, as in the engine's projection
  CMVector4 v(2.0f, 4.0f, 3.0f, 1.0f);
  v.TransformProject(m);
  // 3 + 1 = 4 is kept in w undivided, while x, y and z are divided by it.
  EXPECT_EQ(v.w, 4.0f);
  EXPECT_EQ(v.x, 0.5f);
  EXPECT_EQ(v.y, 1.0f);
  EXPECT_EQ(v.z, 0.75f);
}

TEST(EngineMatrices, RotationAboutAnAxis) {
  CMVector4 v(1.0f, 0.0f, 0.0f, 7.0f);
  CMMatrix::SetRotationAxis(v, CMVector3(0.0f, 0.0f, 1.0f), kQuarterTurn);
  ExpectNear(CMVector3(v.x, v.y, v.z), 0.0f, 1.0f, 0.0f);
  // Only x, y and z are turned; w passes through.
  EXPECT_EQ(v.w, 7.0f);
  CMVector4 u(0.0f, 1.0f, 0.0f, 1.0f);
  CMMatrix::RotationAxis(u, CMVector3(1.0f, 0.0f, 0.0f), kQuarterTurn);
  ExpectNear(CMVector3(u.x, u.y, u.z), 0.0f, 0.0f, 1.0f);
  // The axis is taken as it is: one of length 2 scales the cross terms.
  CMVector4 s(1.0f, 0.0f, 0.0f, 1.0f);
  CMMatrix::SetRotationAxis(s, CMVector3(0.0f, 0.0f, 2.0f), kQuarterTurn);
  ExpectNear(CMVector3(s.x, s.y, s.z), 0.0f, 2.0f, 0.0f);
}

TEST(EngineTransforms, SetFromDirectionNormalisesDirectionAndAxis) {
  CMVector3 direction(2.0f, 0.0f, 0.0f);
  // Both inputs have length 2. Without normalising the direction or the axis, the result would be
  // longer than 1, as the previous test shows for the axis.
  CMTransform::SetFromDirection(direction, CMVector3(0.0f, 0.0f, 2.0f), kQuarterTurn);
  ExpectNear(direction, 0.0f, 1.0f, 0.0f);
  // A newly made transform or matrix is the identity, which the tests above rely on when they set
  // just a few elements.
  CMTransform identity;
  EXPECT_EQ(identity.m[0][0], 1.0f);
  EXPECT_EQ(identity.m[3][2], 0.0f);
  CMMatrix matrix;
  EXPECT_EQ(matrix.m[3][3], 1.0f);
  EXPECT_EQ(matrix.m[2][3], 0.0f);
}

}  // namespace
