// Every page against reads with lists with holes or repeated items, fields gone null, items without
// fields.
import { useDesk } from "./harness";
import { sweepVariants } from "./sweep";

const desk = await useDesk();

describe("every page against hostile replies", () => {
  sweepVariants(desk, ["nullItems", "nullFields", "emptyItems", "repeatedItems"]);
});
