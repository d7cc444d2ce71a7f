/*
 * Runs the forecast command: it takes its flags and options out of the argument list and checks
 * each value before the database is opened. It then loads the named project's forecast setup and
 * lays the given phase ranges, size range and distribution over it. With --save it stores those
 * choices, and it prints a single JSON object. Phase ranges are checked twice: first against the
 * "PH per SSU" unit, then against the project's own time unit once a setup that can simulate is
 * loaded. When the setup cannot simulate, the output keeps the same keys but leaves the spreads
 * null, and gives a deterministic finish only if a schedule exists. A DbError ends the command
 * with status 1.
 */
#include "cliutil.h"
#include "core/effortunits.h"
#include "core/limits.h"
#include "data/connection.h"
#include "data/sql.h"
#include "forecast/forecastreport.h"
#include "forecast/forecaststore.h"
#include "forecast/simulation.h"

#include <QJsonArray>
#include <QJsonObject>

namespace quorva::cli {

using namespace forecast;

namespace {

// Every numeric spread gets the same six keys, so effort and cost come out in one shape.
QJsonObject spreadJson(const Spread& s) {
    return QJsonObject{{QStringLiteral("p10"), s.p10},   {QStringLiteral("p50"), s.p50},
                       {QStringLiteral("p80"), s.p80},   {QStringLiteral("p90"), s.p90},
                       {QStringLiteral("mean"), s.mean}, {QStringLiteral("sd"), s.sd}};
}

// Only the four percentiles are written because date spreads here have no mean or standard
// deviation.
QJsonObject dateSpreadJson(const DateSpread& s) {
    return QJsonObject{{QStringLiteral("p10"), jsonDate(s.p10)},
                       {QStringLiteral("p50"), jsonDate(s.p50)},
                       {QStringLiteral("p80"), jsonDate(s.p80)},
                       {QStringLiteral("p90"), jsonDate(s.p90)}};
}

// Seeds are whole numbers a JSON number carries exactly.
constexpr double kMaxSeed = limits::kMaxMoney;

} // namespace

// Returns 0 on success, 1 for an unknown project, a failed connection or a DbError, and
// usageError's result for bad input; every option is removed from inv.args first, so what is left
// must be the single project name.
int forecastCommand(Invocation& inv) {
    const bool save = takeFlag(inv.args, QStringLiteral("--save"));
    // --json is taken only so it is not counted as the project name; the output is JSON either
    // way.
    takeFlag(inv.args, QStringLiteral("--json"));
    // A single missing flag is shared by every takeOption call, so one test below reports any
    // option given without a value.
    bool missing = false;
    const std::optional<QString> trialsText = takeOption(inv.args, QStringLiteral("--trials"), &missing);
    const std::optional<QString> seedText = takeOption(inv.args, QStringLiteral("--seed"), &missing);
    const std::optional<QString> distText = takeOption(inv.args, QStringLiteral("--dist"), &missing);
    const QStringList phaseRanges = takeAllOptions(inv.args, QStringLiteral("--phase-range"), &missing);
    const std::optional<QString> sizeText = takeOption(inv.args, QStringLiteral("--size-range"), &missing);
    const std::optional<QString> byText = takeOption(inv.args, QStringLiteral("--by"), &missing);
    if (missing)
        return usageError(inv, QStringLiteral("forecast: an option lacks its value"));
    if (inv.args.size() != 1)
        return usageError(inv, QStringLiteral("forecast: give exactly one project name"));
    const QString name = inv.args.first();

    int trials = kDefaultTrials;
    if (trialsText) {
        bool ok = false;
        const qlonglong n = trialsText->trimmed().toLongLong(&ok);
        // The value is parsed as qlonglong, so text such as "0", "abc" or a count above kMaxTrials
        // is rejected before the narrowing cast to int.
        if (!ok || n < 1 || n > limits::kMaxTrials)
            return usageError(inv, QStringLiteral("forecast: --trials must be a whole number from 1 to %1")
                                       .arg(limits::kMaxTrials));
        trials = int(n);
    }
    std::uint64_t seed = kDefaultSeed;
    if (seedText) {
        bool ok = false;
        const qulonglong s = seedText->trimmed().toULongLong(&ok);
        // The comparison is done in double because the seed is later written to JSON as a double.
        if (!ok || double(s) > kMaxSeed)
            return usageError(inv, QStringLiteral("forecast: --seed must be a whole number from 0 to 2^53"));
        seed = s;
    }
    std::optional<Distribution> dist;
    if (distText) {
        // An unknown key yields no distribution, and that empty result is the signal for
        // rejection.
        dist = distributionOfKey(*distText);
        if (!dist)
            return usageError(inv, QStringLiteral("forecast: --dist must be pert or triangular"));
    }
    // Holds one optional range per phase; if the same key is given twice, the later --phase-range
    // overwrites the earlier one.
    std::array<std::optional<ThreePoint>, kSsuPhaseCount> given{};
    for (const QString& option : phaseRanges) {
        const qsizetype at = option.indexOf(QLatin1Char('='));
        // With no '=', at is -1 and the phase is forced to -1, so the whole option is rejected;
        // for "design=2,3,5" the key is "design" and the range text is "2,3,5".
        const int phase = at < 0 ? -1 : phaseOfKey(option.left(at).trimmed());
        if (phase < 0)
            return usageError(inv,
                              QStringLiteral("forecast: --phase-range needs KEY=LOW,ML,HIGH with KEY req, "
                                             "design, construction or testing"));
        const std::optional<ThreePoint> r = parseThreePoint(option.mid(at + 1));
        if (!r)
            return usageError(inv, QStringLiteral("forecast: --phase-range %1: LOW,ML,HIGH must be three "
                                                  "numbers")
                                       .arg(option));
        // The unit's own rule (above 0 per day) is checked once the estimate is read.
        if (const QString problem =
                checkRange(*r, QStringLiteral("PH per SSU"), QStringLiteral("Range of ") + phaseKey(phase));
            !problem.isEmpty())
            return usageError(inv, QStringLiteral("forecast: ") + problem);
        // Ranges are only collected here, because the project's setup and time unit are not known
        // until the database is read.
        given[phase] = r;
    }
    std::optional<std::pair<double, double>> sizeRange;
    if (sizeText) {
        sizeRange = parsePair(*sizeText);
        if (!sizeRange)
            return usageError(inv, QStringLiteral("forecast: --size-range needs LOW,HIGH"));
        if (const QString problem = checkSizeRange(sizeRange->first, sizeRange->second); !problem.isEmpty())
            return usageError(inv, QStringLiteral("forecast: ") + problem);
    }
    // Without --by, this stays an invalid QDate, and later code tests by.isValid() instead of an
    // optional.
    QDate by;
    if (byText) {
        const std::optional<QDate> d = parseIsoDate(*byText);
        if (!d)
            return usageError(inv, QStringLiteral("forecast: --by needs a date YYYY-MM-DD"));
        by = *d;
    }

    // All checks that need no database have passed by now, so bad input never opens the
    // connection.
    Timeconnectionclass connection(inv.ctx);
    if (!connection.openIfClosed())
        return 1;
    try {
        const QSqlDatabase& db = connection.cn();
        // Today's date comes from the context's today hook when one is set, and from the system
        // clock otherwise.
        std::optional<ForecastSetup> setup =
            loadSetup(db, name, hoursPerDay(inv.ctx), inv.ctx.today ? inv.ctx.today() : QDate::currentDate(),
                      ForecastReport::historyDefaultsOf(inv.ctx, db));
        if (!setup) {
            inv.err << "quorva-cli forecast: no project is named \"" << name << "\"" << Qt::endl;
            return 1;
        }
        RangeInputs& inputs = setup->inputs;
        for (int i = 0; i < kSsuPhaseCount; ++i) {
            if (!given[i])
                continue;
            // The second range check uses the model's time unit and only runs when the setup can
            // simulate; otherwise the range is copied in unchecked.
            if (setup->canSimulate) {
                const QString problem =
                    checkRange(*given[i], setup->model.timeUnit, QStringLiteral("Range of ") + phaseKey(i));
                if (!problem.isEmpty())
                    return usageError(inv, QStringLiteral("forecast: ") + problem);
            }
            inputs.phases[i] = *given[i];
            inputs.sources[i] = RangeSource::Given;
        }
        if (sizeRange) {
            inputs.sizeLow = sizeRange->first;
            inputs.sizeHigh = sizeRange->second;
        }
        if (dist)
            inputs.distribution = *dist;

        // Saving is refused when the setup cannot simulate, and its first note is reported;
        // value(0) prints an empty string if there are no notes.
        if (save) {
            if (!setup->canSimulate) {
                inv.err << "quorva-cli forecast: " << setup->notes.value(0) << Qt::endl;
                return 1;
            }
            // Only what was given changes; the other stored ranges stay as they were.
            StoredRanges stored = RangeStore::load(db, setup->projectId).value_or(StoredRanges{});
            // Stored phase ranges kept under a different time unit are all dropped, so the record
            // never mixes units.
            if (stored.timeUnit != setup->model.timeUnit)
                stored.phases = {};
            stored.timeUnit = setup->model.timeUnit;
            for (int i = 0; i < kSsuPhaseCount; ++i)
                if (given[i])
                    stored.phases[i] = given[i];
            if (sizeRange)
                stored.size = sizeRange;
            // A stored distribution is kept unless --dist was given; if none is stored, the one in
            // effect is saved.
            if (dist || !stored.distribution)
                stored.distribution = inputs.distribution;
            RangeStore::save(db, setup->projectId, stored);
        }

        // The seed is written as a double because JSON numbers are doubles; kMaxSeed keeps it a
        // whole number that is exact in that form.
        QJsonObject out{{QStringLiteral("project"), name},
                        {QStringLiteral("trials"), trials},
                        {QStringLiteral("seed"), double(seed)},
                        {QStringLiteral("distribution"), distributionKey(inputs.distribution)}};
        // Starts with null values so these keys appear even when nothing can be computed.
        QJsonObject deterministic{{QStringLiteral("effort_pd"), QJsonValue()},
                                  {QStringLiteral("cost"), QJsonValue()},
                                  {QStringLiteral("finish"), QJsonValue()}};
        // These remain null unless the simulation fills them.
        QJsonValue effort, cost, finish;
        QJsonValue byJson;
        QJsonArray sensitivity;
        if (setup->canSimulate) {
            const ForecastResult r = simulate(setup->model, inputs, trials, seed, by);
            deterministic[QStringLiteral("effort_pd")] = r.deterministicEffortPd;
            if (r.deterministicCost)
                deterministic[QStringLiteral("cost")] = *r.deterministicCost;
            deterministic[QStringLiteral("finish")] = jsonDate(r.deterministicFinish);
            effort = spreadJson(r.effortPd);
            if (r.cost)
                cost = spreadJson(*r.cost);
            if (r.finish)
                finish = dateSpreadJson(*r.finish);
            // The probability stays null when the simulation returned none.
            if (by.isValid())
                byJson = QJsonObject{{QStringLiteral("date"), jsonDate(by)},
                                     {QStringLiteral("probability"),
                                      r.probabilityBy ? QJsonValue(*r.probabilityBy) : QJsonValue()}};
            for (int i = 0; i < kSsuPhaseCount; ++i)
                sensitivity.append(QJsonObject{{QStringLiteral("phase"), phaseKey(i)},
                                               {QStringLiteral("share"), r.sensitivity[i]}});
        } else {
            if (setup->model.schedule)
                deterministic[QStringLiteral("finish")] = jsonDate(finishDate(*setup->model.schedule, 1.0));
            if (by.isValid())
                byJson = QJsonObject{{QStringLiteral("date"), jsonDate(by)},
                                     {QStringLiteral("probability"), QJsonValue()}};
        }
        // This note is added only when a simulation ran with a --by date but there is no schedule,
        // since no probability could be computed.
        if (by.isValid() && setup->canSimulate && !setup->model.schedule)
            setup->notes << QStringLiteral(
                                "Without a schedule the probability of finishing by %1 is not known.")
                                .arg(by.toString(Qt::ISODate));
        // The notes are written after the check above, so its message is included in the output.
        out[QStringLiteral("deterministic")] = deterministic;
        out[QStringLiteral("effort_pd")] = effort;
        out[QStringLiteral("cost")] = cost;
        out[QStringLiteral("finish")] = finish;
        out[QStringLiteral("by")] = byJson;
        out[QStringLiteral("sensitivity")] = sensitivity;
        out[QStringLiteral("notes")] = QJsonArray::fromStringList(setup->notes);
        printJson(inv.out, out);
    } catch (const DbError& e) {
        inv.err << "quorva-cli forecast: " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace quorva::cli
