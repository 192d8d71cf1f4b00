#pragma once

/** The compressors' gain computer: a follower level's gain change in dB, the
    ratio's straight line above the knee and a quadratic curve within it, in
    single precision on purpose (the division by the knee's width in double).
    For one level or for a run of levels at once; both give the same bits. */
struct CompressorGainLaw
{
    /** quiet: levels below it compress by exactly 0 dB, so they need no
        value in dB (0 where nothing may be skipped). everyChange: a change of
        0 dB counts as a change too (a negative range). */
    CompressorGainLaw (double thresholdDb, double kneeDb, double ratioInverse, double quiet, bool everyChange) noexcept
        : threshold (thresholdDb),
          knee (kneeDb),
          halfKnee ((float) (kneeDb * 0.5)),
          slope ((float) (ratioInverse - 1.0)),
          halfSlope (slope * 0.5f),
          quietLevel (quiet),
          everyLevelChanges (everyChange)
    {
    }

    /** Whether a level below the quiet level, which changes nothing. */
    bool isQuiet (double level) const noexcept { return level < quietLevel && ! everyLevelChanges; }

    /** The change for a level that is not quiet, from its value in dB. */
    float changeOf (double levelDb) const noexcept
    {
        const auto over = (float) (levelDb - threshold);

        if (over > halfKnee)
            return slope * over;

        if (over > -halfKnee)
        {
            const auto rise = halfKnee + over;
            return (float) ((double) (rise * rise * halfSlope) / knee);
        }

        return 0.0f;
    }

    /** False where a level changes nothing (its change is then 0). */
    bool changes (double level, double levelDb, float& change) const noexcept
    {
        change = isQuiet (level) ? 0.0f : changeOf (levelDb);
        return ! isQuiet (level) && (change != 0.0f || everyLevelChanges);
    }

    /** changes over a run: changes[i] and changing[i] for levels[i], whose
        value in dB is decibels[i] (read only where the level is not quiet).
        Returns false, its results incomplete, where a level that is not quiet
        has a NaN in dB: a value not taken. Built also for AVX2, the loader
        picking the widest form the processor runs; every form gives every
        sample the bits of changes. */
    bool changesOf (const double* levels, const double* decibels, float* changes, bool* changing,
                    int numSamples) const noexcept;

    /** Whether every level of a run is quiet (then none needs a value in dB). */
    bool allQuiet (const double* levels, int numSamples) const noexcept;

    double threshold, knee;
    float halfKnee, slope, halfSlope;
    double quietLevel;
    bool everyLevelChanges;
};
