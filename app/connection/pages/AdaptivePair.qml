TwoPaneRow {}
