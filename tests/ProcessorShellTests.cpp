/*
 * Builds a processor and checks its reported name, double precision, single program and parameter
 * count.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"

TEST (ProcessorShell, AnswersTheHostFacingQuestions)
{
    PluginProcessor processor;
    EXPECT_EQ (processor.getName(), "R46 Tarnwell");
    EXPECT_TRUE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getParameters().size(), 34);
}
