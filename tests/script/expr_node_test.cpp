/*
 * Checks what the node constructors build, what they refuse and how trees are freed. A constructor
 * hands the caller a node to own; expr_newop and expr_newcall link existing nodes under a new one,
 * which then owns them, so one free of the root releases the whole tree. The last test builds very
 * deep trees and frees them where stack space is scarce.
 */
#include "script/expr_node.h"

#include "script/small_stack.h"

#include <gtest/gtest.h>

#include <string>

using namespace script;

namespace {

// The known numbers lie in three ranges, 160 to 166, 177 to 183 and 193 to 205. The unknown ones
// sit right beside the ends of each, and -162 checks that a sign is not dropped. The texts must
// match exactly, down to the leading blank of " == (equal)".
TEST(ExprNode, TypeNames) {
    struct Case {
        int type;
        const char* name;
    };
    const Case kCases[] = {
        {160, "Null-value"},
        {161, "integer-value"},
        {162, "long-value"},
        {163, "string-value"},
        {164, "boolean-value"},
        {165, "double-value"},
        {166, "time-value"},
        {177, "name"},
        {178, "internal function name"},
        {179, "logical OR"},
        {180, "logoical AND"},
        {181, "logoical NOT"},
        {182, "internal function call"},
        {183, "next argument"},
        {193, "addition"},
        {194, "subtraction"},
        {195, "multiplication"},
        {196, "division"},
        {197, "modulo"},
        {198, "> (greater than)"},
        {199, ">= (greater or equal)"},
        {200, "< (lower than)"},
        {201, "<= (lower or equal)"},
        {202, " == (equal)"},
        {203, "!= (not equal)"},
        {204, "sign +"},
        {205, "sign -"},
        {159, "unknown error"},
        {167, "unknown error"},
        {176, "unknown error"},
        {184, "unknown error"},
        {192, "unknown error"},
        {206, "unknown error"},
        {-162, "unknown error"},
    };
    for (const Case& c : kCases)
        EXPECT_STREQ(expr_typename(c.type), c.name) << c.type;
}

TEST(ExprNode, ConstructorsFillTheirTypeAndRefuseOthers) {
    ExprNode* node = expr_newnull();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->type, kExprNull);
    EXPECT_EQ(node->first, nullptr);
    EXPECT_EQ(node->text(), nullptr);
    expr_freenode(node);

    for (int type : {kExprString, kExprName, kExprFuncName}) {
        node = expr_newtext(type, "abcdef", 3);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->type, type);
        EXPECT_STREQ(node->text(), "abc");
        expr_freenode(node);
    }
    // The length is an upper bound: the text ends at its terminator, so "ab" with 10 stays "ab".
    node = expr_newtext(kExprName, "ab", 10);
    EXPECT_STREQ(node->text(), "ab");
    expr_freenode(node);
    node = expr_newtext(kExprString, nullptr, 4);
    EXPECT_STREQ(node->text(), "");
    expr_freenode(node);
    EXPECT_EQ(expr_newtext(kExprLong, "1", 1), nullptr);

    node = expr_newbool(7);
    EXPECT_EQ(node->type, kExprBool);
    EXPECT_EQ(node->value.integer, 1);
    expr_freenode(node);
    node = expr_newlong(-5);
    EXPECT_EQ(node->type, kExprLong);
    EXPECT_EQ(node->value.integer, -5);
    expr_freenode(node);
    node = expr_newdouble(2.5);
    EXPECT_EQ(node->type, kExprDouble);
    EXPECT_EQ(node->value.real, 2.5);
    expr_freenode(node);

    ExprNode* operand = expr_newlong(1);
    for (int type : {160, 162, 177, 182, 184, 192, 206}) {
        EXPECT_EQ(expr_newop(type, operand), nullptr) << type;
    }
    node = expr_newop(kExprMinus, operand); // the refusals left the operand to the caller
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->first, operand);
    EXPECT_EQ(node->second, nullptr);
    // The minus node becomes the call's argument before the variable is overwritten, so the call
    // now owns everything and the free below releases four nodes: call, name, minus and operand.
    node = expr_newcall(expr_newtext(kExprFuncName, "f", 1), node);
    EXPECT_EQ(node->type, kExprCall);
    EXPECT_STREQ(node->first->text(), "f");
    EXPECT_EQ(node->second->type, kExprMinus);
    expr_free(&node);
    EXPECT_EQ(node, nullptr);
    // The pointer is null by now. Freeing nothing is allowed in each form: a null root, a null
    // pointer to the root and a null node.
    expr_free(&node);
    expr_free(nullptr);
    expr_freenode(nullptr);
}

// Deep trees of every shape are freed on a small stack, which a recursive free would overflow;
// the sanitizer build checks that every node is freed.
TEST(ExprNode, DeepTreesAreFreedWithoutRecursion) {
    const int kDepth = 100000;
    ExprNode* unaryChain = expr_newlong(1);
    ExprNode* leftChain = expr_newlong(1);
    ExprNode* rightChain = expr_newlong(1);
    ExprNode* zigzag = expr_newtext(kExprName, "x", 1);
    for (int i = 0; i < kDepth; ++i) {
        unaryChain = expr_newop(i % 2 ? kExprNot : kExprMinus, unaryChain);
        leftChain = expr_newop(kExprAdd, leftChain);
        leftChain->second = expr_newtext(kExprString, "s", 1);
        // Here the deep side hangs in the second link and the first holds a leaf, the mirror image
        // of leftChain.
        ExprNode* link = expr_newop(kExprOr, expr_newbool(i % 2));
        link->second = rightChain;
        rightChain = link;
        // Alternating operators whose deep side is the first, then the second link, with unary
        // nodes between.
        ExprNode* node = expr_newop(i % 3 == 0 ? kExprPlus : kExprNextArg, zigzag);
        // Of three steps, the first adds a unary node, the second moves the deep side to the
        // second link with a null value in the first, and the third leaves it in the first with no
        // second operand.
        if (i % 3 == 1) {
            node->second = node->first;
            node->first = expr_newnull();
        }
        zigzag = node;
    }
    ASSERT_TRUE(testsupport::run_on_small_stack([&] {
        expr_freenode(unaryChain);
        expr_freenode(leftChain);
        expr_freenode(rightChain);
        expr_freenode(zigzag);
    }));
}

} // namespace
