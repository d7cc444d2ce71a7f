/*
 * Turns a forecast setup and its simulation result into a report section, its three charts and a
 * workbook sheet. projectSection, projectSheets and make all call loadSetup and then simulate with
 * the default trials and seed, and pass the result on to section or workbookSheet. make renders
 * the rpt_forecast template from the fields and only afterwards attaches the drawings to the
 * rendered report, because the drawings travel on the Report rather than in the template data. The
 * template gets figures as text rounded to two places; the sheet gets raw numbers and date
 * serials.
 */
#include "forecastreport.h"

#include "core/effortunits.h"
#include "core/numbers.h"
#include "data/connection.h"
#include "forecast/forecastchart.h"

#include <QLocale>
#include <QPaintDevice>
#include <QPainter>
#include <cmath>
#include <functional>

namespace quorva::forecast::ForecastReport {

namespace {

QString number(double v) {
    return generalText(roundHalfEven(v, 2));
}

// An invalid date gives an empty string, so a missing date shows as a blank cell.
QString shortDate(const QDate& d) {
    return d.isValid() ? QLocale::system().toString(d, QLocale::ShortFormat) : QString();
}

// The keys match the template's "rows" fields: measure, estimate, p10, p50, p80, p90, mean, sd.
QVariantMap spreadRow(const QString& measure, double estimate, const Spread& s) {
    return QVariantMap{{"measure", measure},     {"estimate", number(estimate)},
                       {"p10", number(s.p10)},   {"p50", number(s.p50)},
                       {"p80", number(s.p80)},   {"p90", number(s.p90)},
                       {"mean", number(s.mean)}, {"sd", number(s.sd)}};
}

// Stored and Given map to fixed words. A default range shows the description the defaults function
// returned for that phase.
QString sourceText(const ForecastSetup& setup, const RangeInputs& inputs, int phase) {
    switch (inputs.sources[phase]) {
    case RangeSource::Stored:
        return QStringLiteral("saved");
    case RangeSource::Given:
        return QStringLiteral("given");
    case RangeSource::Default:
        break;
    }
    return setup.defaultSources[phase];
}

// A chart as wide as the text, `heightPerWidth` of that tall. The report paints in points; the charts
// size their text and lines by the device they paint on, so they get the device's own units back.
ReportDrawing textWideDrawing(qreal heightPerWidth, std::function<void(QPainter&, const QRectF&)> paint) {
    // The height follows the text width, for example 62/170 of it for the distribution charts.
    return ReportDrawing{[heightPerWidth](qreal width) { return width * heightPerWidth; },
                         [paint](QPainter& p, const QRectF& area) {
                             const QPaintDevice* device = p.device();
                             // Points to device pixels: 300 dpi gives about 4.17. Without a
                             // device, 96 dpi is assumed.
                             const qreal scale = (device ? device->logicalDpiX() : 96) / 72.0;
                             p.save();
                             // The painter is scaled down while the area is scaled up, so the
                             // chart works in device pixels and its scaleOf sees the device's real
                             // resolution. The painter state is restored afterwards.
                             p.scale(1 / scale, 1 / scale);
                             paint(p, QRectF(area.topLeft() * scale, area.size() * scale));
                             p.restore();
                         }};
}

} // namespace

// Builds the "forecast" fields and the drawings. The cost row appears only when the result has a
// cost spread, and a missing deterministic cost then shows as 0.
Section section(const ForecastSetup& setup, const ForecastResult& r) {
    Section s;
    QVariantList rows{spreadRow(QStringLiteral("Effort (PD)"), r.deterministicEffortPd, r.effortPd)};
    if (r.cost)
        rows.append(spreadRow(QStringLiteral("Cost"), r.deterministicCost.value_or(0), *r.cost));
    QVariantList ranges;
    // One row per phase: the low, most likely and high values in use, and where they came from.
    for (int i = 0; i < kSsuPhaseCount; ++i) {
        const ThreePoint& p = setup.inputs.phases[i];
        ranges.append(QVariantMap{{"phase", phaseTitle(i)},
                                  {"low", number(p.low)},
                                  {"ml", number(p.mostLikely)},
                                  {"high", number(p.high)},
                                  {"source", sourceText(setup, setup.inputs, i)}});
    }
    QVariantList notes;
    for (const QString& n : setup.notes)
        notes.append(QVariantMap{{"text", n}});
    // hasFinish and finishChart both follow whether a finish date was forecast.
    QVariantMap f{
        {"trials", QString::number(r.trials)},
        {"seed", QString::number(r.seed)},
        {"distribution", r.distribution == Distribution::Pert ? QStringLiteral("PERT-beta (λ = 4)")
                                                              : QStringLiteral("triangular")},
        {"timeUnit", setup.model.timeUnit},
        {"rows", rows},
        {"ranges", ranges},
        {"size", QStringLiteral("%1 to %2").arg(number(setup.inputs.sizeLow), number(setup.inputs.sizeHigh))},
        {"hasFinish", r.finish.has_value()},
        {"finishChart", r.finish.has_value()},
        {"hasNotes", !notes.isEmpty()},
        {"notes", notes}};
    if (r.finish)
        f.insert(QStringLiteral("finish"), QVariantMap{{"estimate", shortDate(r.deterministicFinish)},
                                                       {"p10", shortDate(r.finish->p10)},
                                                       {"p50", shortDate(r.finish->p50)},
                                                       {"p80", shortDate(r.finish->p80)},
                                                       {"p90", shortDate(r.finish->p90)}});
    s.fields = f;

    // No label, so effort values print as rounded numbers; not discrete. The lambda holds a copy
    // of the data, so the drawing stays valid after this function returns.
    ForecastChart::DistributionData effort{QStringLiteral("Effort in person days"),
                                           r.effortSamples,
                                           r.deterministicEffortPd,
                                           r.effortPd.p80,
                                           {}};
    s.drawings.insert(QStringLiteral("forecast_effort"),
                      textWideDrawing(62.0 / 170, [effort](QPainter& p, const QRectF& area) {
                          ForecastChart::paintDistribution(p, area, effort);
                      }));
    if (r.finish) {
        // Dates plot as Julian day numbers on a numeric axis. The label rounds a value to the
        // nearest whole day before turning it back into a date, and the data is marked discrete so
        // each bin holds whole days.
        ForecastChart::DistributionData finish{
            QStringLiteral("Finish date"),
            std::vector<double>(r.finishSamples.begin(), r.finishSamples.end()),
            double(r.deterministicFinish.toJulianDay()),
            double(r.finish->p80.toJulianDay()),
            [](double v) { return shortDate(QDate::fromJulianDay(qint64(std::floor(v + 0.5)))); },
            true};
        s.drawings.insert(QStringLiteral("forecast_finish"),
                          textWideDrawing(62.0 / 170, [finish](QPainter& p, const QRectF& area) {
                              ForecastChart::paintDistribution(p, area, finish);
                          }));
    }
    // Every phase name is passed. paintSensitivity draws only as many rows as there are both names
    // and shares.
    QStringList phases;
    for (int i = 0; i < kSsuPhaseCount; ++i)
        phases << phaseTitle(i);
    const std::vector<double> shares(r.sensitivity.begin(), r.sensitivity.end());
    s.drawings.insert(QStringLiteral("forecast_sensitivity"),
                      textWideDrawing(40.0 / 170, [phases, shares](QPainter& p, const QRectF& area) {
                          ForecastChart::paintSensitivity(p, area, phases, shares);
                      }));
    return s;
}

// Nothing when no project has that name or it cannot be simulated. The context's today function,
// when set, replaces the system date.
std::optional<Section> projectSection(const AppContext& ctx, const QSqlDatabase& db, const QString& name,
                                      const DefaultRangeFn& defaults) {
    const std::optional<ForecastSetup> setup =
        loadSetup(db, name, hoursPerDay(ctx), ctx.today ? ctx.today() : QDate::currentDate(), defaults);
    if (!setup || !setup->canSimulate)
        return std::nullopt;
    return section(*setup, simulate(setup->model, setup->inputs, kDefaultTrials, kDefaultSeed));
}

// Opens the reports connection if needed. If that fails, the rule-of-thumb ranges are used instead
// of history.
DefaultRangeFn historyDefaultsOf(AppContext& ctx, const QSqlDatabase& mainDb) {
    AccessClass reports(ctx);
    if (!reports.openIfClosed())
        return defaultPhaseRange;
    return loadHistoryDefaults(mainDb, reports.acn(), hoursPerDay(ctx));
}

void addTo(QVariantMap& data, const std::optional<Section>& section) {
    if (section)
        data.insert(QStringLiteral("forecast"), section->fields);
}

// Drawings are copied in by key, so an existing drawing with the same key is replaced.
void addDrawings(Report& report, const std::optional<Section>& section) {
    if (section)
        for (auto it = section->drawings.cbegin(); it != section->drawings.cend(); ++it)
            report.drawings.insert(it.key(), it.value());
}

// Rows in order: a line naming trials, seed and distribution, a header, effort, cost if present,
// and finish if present. The finish row has no mean or standard deviation.
ExtraSheet workbookSheet(const ForecastResult& r) {
    ExtraSheet sheet{QStringLiteral("Forecast"), {}};
    auto text = [](const QString& t) { return SheetCell{t, std::nullopt, false}; };
    auto num = [](double v) { return SheetCell{{}, v, false}; };
    auto day = [](const QDate& d) {
        // Valid dates become spreadsheet serials with the date flag set; invalid ones become an
        // empty cell.
        return d.isValid() ? SheetCell{{}, double(spreadsheetSerial(d)), true} : SheetCell{};
    };
    sheet.rows.push_back({text(QStringLiteral("Forecast")), text(QStringLiteral("%1 trials, seed %2, %3")
                                                                     .arg(r.trials)
                                                                     .arg(r.seed)
                                                                     .arg(distributionKey(r.distribution)))});
    sheet.rows.push_back({text(QStringLiteral("Measure")), text(QStringLiteral("Estimate")),
                          text(QStringLiteral("P10")), text(QStringLiteral("P50")),
                          text(QStringLiteral("P80")), text(QStringLiteral("P90")),
                          text(QStringLiteral("Mean")), text(QStringLiteral("Std. dev."))});
    auto spread = [&](const QString& measure, double estimate, const Spread& s) {
        sheet.rows.push_back({text(measure), num(estimate), num(s.p10), num(s.p50), num(s.p80), num(s.p90),
                              num(s.mean), num(s.sd)});
    };
    spread(QStringLiteral("Effort (PD)"), r.deterministicEffortPd, r.effortPd);
    if (r.cost)
        spread(QStringLiteral("Cost"), r.deterministicCost.value_or(0), *r.cost);
    if (r.finish)
        sheet.rows.push_back({text(QStringLiteral("Finish date")), day(r.deterministicFinish),
                              day(r.finish->p10), day(r.finish->p50), day(r.finish->p80),
                              day(r.finish->p90)});
    return sheet;
}

// An empty list, not an error, when the project is missing or cannot be simulated.
std::vector<ExtraSheet> projectSheets(const AppContext& ctx, const QSqlDatabase& db, const QString& name,
                                      const DefaultRangeFn& defaults) {
    const std::optional<ForecastSetup> setup =
        loadSetup(db, name, hoursPerDay(ctx), ctx.today ? ctx.today() : QDate::currentDate(), defaults);
    if (!setup || !setup->canSimulate)
        return {};
    return {workbookSheet(simulate(setup->model, setup->inputs, kDefaultTrials, kDefaultSeed))};
}

// Nothing only when the project is missing. A project that cannot be simulated still gets a
// report, with cannotForecast set and its notes explaining why.
std::optional<Report> make(const AppContext& ctx, const QSqlDatabase& db, const QString& company,
                           const QString& name, const DefaultRangeFn& defaults) {
    const std::optional<ForecastSetup> setup =
        loadSetup(db, name, hoursPerDay(ctx), ctx.today ? ctx.today() : QDate::currentDate(), defaults);
    if (!setup)
        return std::nullopt;
    QVariantMap data{{"projectName", name}, {"projectId", setup->projectId}};
    std::optional<Section> s;
    if (setup->canSimulate)
        s = section(*setup, simulate(setup->model, setup->inputs, kDefaultTrials, kDefaultSeed));
    addTo(data, s);
    QVariantList notes;
    // The notes also go in at the top level, so the template can show them when there is no
    // section.
    for (const QString& n : setup->notes)
        notes.append(QVariantMap{{"text", n}});
    data.insert(QStringLiteral("cannotForecast"), !setup->canSimulate);
    data.insert(QStringLiteral("notes"), notes);
    Report report = ReportEngine::render(ctx, QStringLiteral("rpt_forecast"),
                                         QStringLiteral("Forecast: ") + name, company, data);
    // Drawings are attached after rendering, because render builds the Report they are stored in.
    addDrawings(report, s);
    return report;
}

} // namespace quorva::forecast::ForecastReport
