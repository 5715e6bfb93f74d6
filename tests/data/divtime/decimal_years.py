# Decimal years of 1,000 seeded calendar dates by Python's datetime day-of-year arithmetic, as the tip-date
# tests compare them. Run: python3 decimal_years.py > decimal_years.csv
import calendar
import datetime
import random

rng = random.Random(75)
print("date,decimal_year")
for _ in range(1000):
    year = rng.randint(1, 9999)
    day = rng.randint(1, 366 if calendar.isleap(year) else 365)
    d = datetime.date(year, 1, 1) + datetime.timedelta(days=day - 1)
    days = 366 if calendar.isleap(year) else 365
    print(f"{d.isoformat()},{repr(year + d.timetuple().tm_yday / days)}")
